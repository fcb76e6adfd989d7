#pragma once

#include "data/pg/ResultSet.h"
#include "ui/GridLink.h"

#include <QWidget>
#include <memory>

class TdmCon;
class TmProcList;
class TmFilterDs;
class TwVeziScanari;
class TwWmsXqAnalizaLivrari;
namespace wms {
class Services;
}
namespace Ui {
class TwDocumenteWMS;
}

// The documents of the user's work point from a start date on, with the lines
// of the current one; prints picking lists and stamps listing dates.
class TwDocumenteWMS : public QWidget {
    Q_OBJECT
public:
    TwDocumenteWMS(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TwDocumenteWMS() override;

    // The windows this one opens, created after it.
    void setPeers(TmProcList &report, TmFilterDs &filter, TwVeziScanari &scans, TwWmsXqAnalizaLivrari &analysis);

    Ui::TwDocumenteWMS &form() { return *ui; }

    wms::ResultSet dsDoc;
    wms::ResultSet dsDocPoz;
    std::unique_ptr<wms::GridLink> LinkGridToDataSourceBindSourceDB1;  // Grid1 over dsDoc
    std::unique_ptr<wms::GridLink> LinkGridToDataSourceBindSourceDB32; // Grid3 over dsDocPoz

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void showStatus();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void ButtonFilterClick();
    void ButtonVeziScanariClick();
    void ButtonAnalizaLivrariClick();
    void dsDocAfterScroll();
    void postListingDate(const QVariant &value);

    std::unique_ptr<Ui::TwDocumenteWMS> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
    TmProcList *mProcList_ = nullptr;
    TmFilterDs *mFilterDs_ = nullptr;
    TwVeziScanari *wVeziScanari_ = nullptr;
    TwWmsXqAnalizaLivrari *wWmsXqAnalizaLivrari_ = nullptr;
};
