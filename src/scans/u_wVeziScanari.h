#pragma once

#include "config/Settings.h"
#include "data/pg/ResultSet.h"
#include "rules/ScanCoverage.h"
#include "scans/ScanWatch.h"
#include "ui/GridLink.h"

#include <QDate>
#include <QDialog>
#include <memory>

class TdmCon;
class TmFilterDs;
class TmProc;
class TwExportDataSet;
namespace Ui {
class TwVeziScanari;
}

// One document's articles with their expected and scanned quantities, and its
// scan transactions. Shown modally over the document browser; while shown,
// and unless the user turned it off, it follows the scanning as it goes on.
class TwVeziScanari : public QDialog {
    Q_OBJECT
public:
    TwVeziScanari(TdmCon &dmCon, const wms::Settings &settings, QWidget *parent = nullptr);
    ~TwVeziScanari() override;

    void setPeers(TmFilterDs &filter, TwExportDataSet &exporter, TmProc &sounds);
    Ui::TwVeziScanari &form() { return *ui; }

    // Shows the document's scans, modal over every other window; shown
    // already, it turns to that document.
    void showFor(const wms::DocumentKey &document);

    // The document key, set by the caller before every showing.
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;

    wms::ResultSet dsScanareStocDoc;
    wms::ResultSet dsDocPozMarfaTM;
    wms::ResultSet dsServiceLines; // which of the listed articles nobody scans; read with the articles' key
    std::unique_ptr<wms::GridLink> LinkGridToDataSourceBindSourceDB12; // Grid3 over dsScanareStocDoc
    std::unique_ptr<wms::GridLink> LinkGridToDataSourceBindSourceDB2;  // Grid2 over dsDocPozMarfaTM

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormShow();
    void ButtonFilterClick();
    void ButtonFilterScanClick();
    void ButtonExportScanClick();
    void showCoverage();
    void placeStatusLines();
    void follow();
    void takeScans(wms::Table articles, wms::Table scans, wms::Table services);
    void playUnasked(const QString &file);
    void showFollowingLine();

    std::unique_ptr<Ui::TwVeziScanari> ui;
    TmFilterDs *mFilterDs_ = nullptr;
    TwExportDataSet *wExportDataSet_ = nullptr;
    TmProc *mProc_ = nullptr;
    const wms::ScanViewerSettings scanSettings_;
    const QString settingsFile_; // where the choice to follow is kept
    ScanWatch watch_;
    // What the last showing or refresh found, to tell what a new scan changed.
    wms::DocumentCoverage coverage_;
    // The following's line: why following does not work, and a sound that
    // could not play; each empty when there is nothing to say.
    QString followProblem_;
    QString soundProblem_;
    // The upper grid as designed: the status lines that need rows of their
    // own take them from its top.
    int gridTop_ = 0;
    int gridBottom_ = 0;
};
