#include "documents/u_wDocumenteWMS.h"

#include "ui_u_wDocumenteWMS.h"

TwDocumenteWMS::TwDocumenteWMS(TdmCon &dmCon, wms::Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TwDocumenteWMS>()), dmCon_(dmCon), services_(services)
{
    ui->setupUi(this);
}

TwDocumenteWMS::~TwDocumenteWMS() = default;
