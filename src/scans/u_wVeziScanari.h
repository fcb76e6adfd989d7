#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TwVeziScanari;
}

// The scan viewer of one document, shown modally over the browser.
class TwVeziScanari : public QDialog {
    Q_OBJECT
public:
    TwVeziScanari(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TwVeziScanari() override;

    // The document key, set by the caller before every showing.
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;

private:
    std::unique_ptr<Ui::TwVeziScanari> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
};
