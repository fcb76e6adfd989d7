#include "documents/u_mProcList.h"

#include "ui_u_mProcList.h"

TmProcList::TmProcList(TdmCon &dmCon, wms::Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TmProcList>()), dmCon_(dmCon), services_(services)
{
    ui->setupUi(this);
}

TmProcList::~TmProcList() = default;
