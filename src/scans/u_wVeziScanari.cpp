#include "scans/u_wVeziScanari.h"

#include "data/TextForms.h"
#include "login/u_dmCon.h"
#include "login/u_mProc.h"
#include "rules/DocumentTypes.h"
#include "rules/ScanCoverage.h"
#include "scans/ScanQueries.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui/FitToTexts.h"
#include "ui/Handlers.h"
#include "ui_u_wVeziScanari.h"

#include <QHideEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QShowEvent>

using namespace wms;

namespace {

// What tells one row of each list from another, across refreshes.
const QStringList articleKey{QStringLiteral("articol"), QStringLiteral("cod_bare")};
const QStringList scanKey{QStringLiteral("id_tranz"), QStringLiteral("articol")};

} // namespace

TwVeziScanari::TwVeziScanari(TdmCon &dmCon, Services &, const Settings &settings, QWidget *parent)
    : QDialog(parent),
      dsScanareStocDoc(&dmCon.conTez, QString::fromUtf8(articleCoverageSql), articleCoverageFields()),
      dsDocPozMarfaTM(&dmCon.conTez, QString::fromUtf8(documentScansSql), documentScansFields()),
      ui(std::make_unique<Ui::TwVeziScanari>()),
      settings_(settings),
      watch_(dsScanareStocDoc, dsDocPozMarfaTM)
{
    ui->setupUi(this);
    fitToTexts(this);
    setWindowModality(Qt::ApplicationModal);
    for (ResultSet *ds : {&dsScanareStocDoc, &dsDocPozMarfaTM})
        ds->setReadOnly(true);
    dsScanareStocDoc.declareParam(QStringLiteral("pdatadoc"), FieldKind::Date);
    dsScanareStocDoc.declareParam(QStringLiteral("ptipdoc"), FieldKind::Text);
    dsScanareStocDoc.declareParam(QStringLiteral("pnrdoc"), FieldKind::Text);
    dsDocPozMarfaTM.declareParam(QStringLiteral("pdata_doc"), FieldKind::Date);
    dsDocPozMarfaTM.declareParam(QStringLiteral("ptip_doc"), FieldKind::Text);
    dsDocPozMarfaTM.declareParam(QStringLiteral("pnr_doc"), FieldKind::Text);
    // A refresh stays on the record the user was on, wherever new scans put it.
    dsScanareStocDoc.setKeyFields(articleKey);
    dsDocPozMarfaTM.setKeyFields(scanKey);

    LinkGridToDataSourceBindSourceDB12 = std::make_unique<GridLink>(
        ui->Grid3, &dsScanareStocDoc,
        std::vector<GridColumn>{{"articol", {}, 500}, {"cant", {}, 90}, {"cant_scanata", {}, 90}, {"cod_bare", {}, 110}});
    LinkGridToDataSourceBindSourceDB2 = std::make_unique<GridLink>(
        ui->Grid2, &dsDocPozMarfaTM,
        std::vector<GridColumn>{{"articol", {}, 500}, {"id_tranz", {}, 150}, {"cant", {}, 90}, {"cod_bare", {}, 110},
                                {"emitent", {}, 120}, {"id_terminal", {}, 90}});
    for (QTableView *grid : {ui->Grid3, ui->Grid2})
        grid->horizontalHeader()->setSectionsMovable(true);

    // A refresh runs with the key handed in, not with what the edits hold.
    connectHandler(ui->Button1, &QPushButton::clicked, this, [this] {
        if (dsScanareStocDoc.isOpen()) {
            dsScanareStocDoc.refresh();
            showCoverage();
        }
    });
    connectHandler(ui->Button2, &QPushButton::clicked, this, [this] {
        if (dsDocPozMarfaTM.isOpen())
            dsDocPozMarfaTM.refresh();
    });
    connectHandler(ui->ButtonFilter, &QPushButton::clicked, this, &TwVeziScanari::ButtonFilterClick);
    connectHandler(ui->ButtonFilterScan, &QPushButton::clicked, this, &TwVeziScanari::ButtonFilterScanClick);
    connectHandler(ui->ButtonExportScan, &QPushButton::clicked, this, &TwVeziScanari::ButtonExportScanClick);

    ui->CheckBoxUrmareste->setChecked(settings_.scans.follow);
    connectHandler(ui->CheckBoxUrmareste, &QCheckBox::toggled, this, [this](bool on) {
        follow();
        settings_.remember(QStringLiteral("scans/follow"), on);
    });
    watch_.setIntervalSeconds(settings_.scans.refreshSeconds);
    watch_.onRows = [this](Table articles, Table scans) {
        runHandler([&] { takeScans(std::move(articles), std::move(scans)); });
    };
    watch_.onStatus = [this](const QString &problem) { ui->LabelUrmarire->setText(problem); };
}

TwVeziScanari::~TwVeziScanari() = default;

void TwVeziScanari::setPeers(TmFilterDs &filter, TwExportDataSet &exporter, TmProc &sounds)
{
    mFilterDs_ = &filter;
    wExportDataSet_ = &exporter;
    mProc_ = &sounds;
}

void TwVeziScanari::showFor(const DocumentKey &document)
{
    pDataDoc = document.data_doc;
    pTipDoc = document.tip_doc;
    pNrDoc = document.nr_doc;
    if (isVisible()) {
        FormShow();
    } else {
        setWindowModality(Qt::ApplicationModal); // open() would make it modal over its parent alone: it has none
        show();
    }
    raise();
    activateWindow();
}

void TwVeziScanari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runHandler([this] { FormShow(); });
}

void TwVeziScanari::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        watch_.stop(); // a hidden window reads nothing
}

// The upper grid keeps its height; the lower one grows with the window.
void TwVeziScanari::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int width = event->size().width() - 16;
    ui->Grid3->resize(width, ui->Grid3->height());
    ui->Grid2->resize(width, std::max(20, event->size().height() - ui->Grid2->y() - 8));
}

void TwVeziScanari::FormShow()
{
    ui->LabelUrmarire->clear();
    ui->Edit1->setText(pDataDoc.isValid() ? formatDate(pDataDoc) : QString());
    ui->Edit2->setText(pTipDoc);
    ui->Edit3->setText(pNrDoc);
    fitToTexts(this); // the key's texts are whole in the edits

    // Both lists let go of the previous document before either is read, so
    // that a read that fails or is cancelled leaves them empty: never showing,
    // refreshing or exporting another document's rows under this key.
    const QVariant day = pDataDoc.isValid() ? QVariant(pDataDoc) : QVariant();
    dsScanareStocDoc.close();
    dsScanareStocDoc.setParam(QStringLiteral("pdatadoc"), day);
    dsScanareStocDoc.setParam(QStringLiteral("ptipdoc"), pTipDoc);
    dsScanareStocDoc.setParam(QStringLiteral("pnrdoc"), pNrDoc);
    dsDocPozMarfaTM.close();
    dsDocPozMarfaTM.setParam(QStringLiteral("pdata_doc"), day);
    dsDocPozMarfaTM.setParam(QStringLiteral("ptip_doc"), pTipDoc);
    dsDocPozMarfaTM.setParam(QStringLiteral("pnr_doc"), pNrDoc);
    ui->LabelAcoperire->hide(); // until this document's articles are in
    watch_.settle({pDataDoc, pTipDoc, pNrDoc}, ui->CheckBoxUrmareste->isChecked());

    dsScanareStocDoc.open();
    dsDocPozMarfaTM.open();

    if (isBlindCount(pTipDoc))
        LinkGridToDataSourceBindSourceDB12->hideColumn(1);
    else
        LinkGridToDataSourceBindSourceDB12->showColumn(1);
    showCoverage();
    follow(); // only once both lists are this document's
}

void TwVeziScanari::follow()
{
    if (isVisible() && ui->CheckBoxUrmareste->isChecked() && dsScanareStocDoc.isOpen() && dsDocPozMarfaTM.isOpen())
        watch_.start();
    else
        watch_.stop();
}

// New scans came: both lists take them as the user left the grids, and a
// document that just turned complete, or an article just scanned over, is
// heard.
void TwVeziScanari::takeScans(Table articles, Table scans)
{
    LinkGridToDataSourceBindSourceDB12->keepViewAcross(articleKey, [&] { dsScanareStocDoc.refreshWith(std::move(articles)); });
    LinkGridToDataSourceBindSourceDB2->keepViewAcross(scanKey, [&] { dsDocPozMarfaTM.refreshWith(std::move(scans)); });
    const bool wasComplete = documentComplete_;
    const QStringList wasOver = overArticles_;
    showCoverage();
    if (!mProc_)
        return;
    if (documentComplete_ && !wasComplete)
        mProc_->tezPlay(QStringLiteral("beepGata.mp3"));
    if (std::any_of(overArticles_.begin(), overArticles_.end(), [&](const QString &a) { return !wasOver.contains(a); }))
        mProc_->tezPlay(QStringLiteral("beepERR.mp3"));
}

// Each article marked complete, short or over, and how many of the
// document's articles are complete; never for a blind count, whose marks
// would give the expected quantities away.
void TwVeziScanari::showCoverage()
{
    const bool blind = isBlindCount(pTipDoc);
    ui->LabelAcoperire->setVisible(!blind);
    documentComplete_ = false;
    overArticles_.clear();
    if (blind) {
        LinkGridToDataSourceBindSourceDB12->setRowMarks({});
        return;
    }
    const int expectedField = dsScanareStocDoc.fieldIndex(QStringLiteral("cant"));
    const int scannedField = dsScanareStocDoc.fieldIndex(QStringLiteral("cant_scanata"));
    const auto coverageAt = [this, expectedField, scannedField](uint32_t tableRow) {
        const Column &expected = dsScanareStocDoc.table().column(expectedField);
        const Column &scanned = dsScanareStocDoc.table().column(scannedField);
        return coverageOf(expected.isNull(tableRow) ? 0 : expected.floatAt(tableRow),
                          scanned.isNull(tableRow) ? 0 : scanned.floatAt(tableRow));
    };
    const QStyle *style = this->style();
    LinkGridToDataSourceBindSourceDB12->setRowMarks([this, coverageAt, style](int row) -> std::optional<RowMark> {
        switch (coverageAt(dsScanareStocDoc.tableRow(row))) {
        case Coverage::Complete:
            return RowMark{QColor(0xC8, 0xE6, 0xC9), style->standardIcon(QStyle::SP_DialogApplyButton),
                           QStringLiteral("Complet")};
        case Coverage::Short:
            return RowMark{QColor(0xFF, 0xE0, 0xB2), style->standardIcon(QStyle::SP_MessageBoxWarning),
                           QStringLiteral("Incomplet: scanat mai putin decat pe document")};
        case Coverage::Over:
            return RowMark{QColor(0xFF, 0xCD, 0xD2), style->standardIcon(QStyle::SP_MessageBoxCritical),
                           QStringLiteral("Peste: scanat mai mult decat pe document")};
        case Coverage::None: break;
        }
        return std::nullopt;
    });
    // Of all the document's articles, whatever the filter shows.
    int articles = 0, complete = 0;
    const Column &expected = dsScanareStocDoc.table().column(expectedField);
    const int articleField = dsScanareStocDoc.fieldIndex(QStringLiteral("articol"));
    const int barcodeField = dsScanareStocDoc.fieldIndex(QStringLiteral("cod_bare"));
    for (uint32_t r = 0; r < dsScanareStocDoc.table().rowCount(); ++r) {
        const Coverage coverage = coverageAt(r);
        if (coverage == Coverage::Over)
            overArticles_ << dsScanareStocDoc.table().column(articleField).value(r).toString() + QLatin1Char('|')
                                 + dsScanareStocDoc.table().column(barcodeField).value(r).toString();
        if (expected.isNull(r) || expected.floatAt(r) <= 0)
            continue;
        ++articles;
        complete += coverage == Coverage::Complete ? 1 : 0;
    }
    documentComplete_ = articles > 0 && complete == articles && overArticles_.isEmpty();
    ui->LabelAcoperire->setText(documentComplete_ ? coverageSummary(complete, articles) + QStringLiteral(": document complet")
                                                  : coverageSummary(complete, articles));
    ui->LabelAcoperire->setStyleSheet(documentComplete_ ? QStringLiteral("color: #2E7D32; font-weight: bold;") : QString());
}

void TwVeziScanari::ButtonFilterClick()
{
    mFilterDs_->showFor(QStringLiteral("Filtru - Articole document"), ui->ButtonFilter,
                        LinkGridToDataSourceBindSourceDB12.get(), ui->LabelFilter);
}

void TwVeziScanari::ButtonFilterScanClick()
{
    mFilterDs_->showFor(QStringLiteral("Filtru - Scanari articole"), ui->ButtonFilterScan,
                        LinkGridToDataSourceBindSourceDB2.get(), ui->LabelFilterScan);
}

void TwVeziScanari::ButtonExportScanClick()
{
    wExportDataSet_->showFor(this, &dsDocPozMarfaTM, QStringLiteral("ExportScanari"));
}
