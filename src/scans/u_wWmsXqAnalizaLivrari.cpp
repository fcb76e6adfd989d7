#include "scans/u_wWmsXqAnalizaLivrari.h"

#include "ui_u_wWmsXqAnalizaLivrari.h"

TwWmsXqAnalizaLivrari::TwWmsXqAnalizaLivrari(TdmCon &dmCon, wms::Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TwWmsXqAnalizaLivrari>()), dmCon_(dmCon), services_(services)
{
    ui->setupUi(this);
}

TwWmsXqAnalizaLivrari::~TwWmsXqAnalizaLivrari() = default;
