#include "tools/u_wExportDataSet.h"

#include "ui_u_wExportDataSet.h"

TwExportDataSet::TwExportDataSet(TdmCon &dmCon, wms::Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TwExportDataSet>()), dmCon_(dmCon), services_(services)
{
    ui->setupUi(this);
}

TwExportDataSet::~TwExportDataSet() = default;
