/*
 * Declares the delivery analysis window. The result set and its grid link are public, services_ is
 * held by reference and must outlive the window, and the filter and export windows are kept as
 * non-owning pointers.
 */
#pragma once

#include "data/pg/ResultSet.h"
#include "ui/GridLink.h"

#include <QWidget>
#include <memory>

class TdmCon;
class TmFilterDs;
class TwExportDataSet;
namespace wms {
class Services;
}
namespace Ui {
class TwWmsXqAnalizaLivrari;
}

// Scans summed per barcode and document over a range of document dates.
class TwWmsXqAnalizaLivrari : public QWidget {
    Q_OBJECT
public:
    TwWmsXqAnalizaLivrari(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TwWmsXqAnalizaLivrari() override;

    // Both pointers stay null until this is called.
    void setPeers(TmFilterDs &filter, TwExportDataSet &exporter);
    Ui::TwWmsXqAnalizaLivrari &form() { return *ui; }

    wms::ResultSet dsAnalizaLivrari;
    std::unique_ptr<wms::GridLink> LinkGridToDataSourceBindSourceDB1;

private:
    void FormCreate();
    void Button1Click();
    void ButtonFilterClick();
    void ButtonExportClick();

    std::unique_ptr<Ui::TwWmsXqAnalizaLivrari> ui;
    wms::Services &services_;
    TmFilterDs *mFilterDs_ = nullptr;
    TwExportDataSet *wExportDataSet_ = nullptr;
};
