#include "scans/u_wVeziScanari.h"

#include "ui_u_wVeziScanari.h"

TwVeziScanari::TwVeziScanari(TdmCon &dmCon, wms::Services &services, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TwVeziScanari>()), dmCon_(dmCon), services_(services)
{
    ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
}

TwVeziScanari::~TwVeziScanari() = default;
