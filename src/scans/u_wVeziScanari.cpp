#include "scans/u_wVeziScanari.h"

#include "data/table/Error.h"
#include "data/table/TextForms.h"
#include "login/u_dmCon.h"
#include "sound/u_mProc.h"
#include "rules/DocumentTypes.h"
#include "rules/ScanCoverage.h"
#include "scans/ScanQueries.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui/FitToTexts.h"
#include "ui/Handlers.h"
#include "ui/Keyboard.h"
#include "ui_u_wVeziScanari.h"

#include <QHideEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QSet>
#include <QStyle>
#include <QShowEvent>

using namespace wms;

namespace {

// What tells one row of each list from another, across refreshes.
const QStringList articleKey{QStringLiteral("articol"), QStringLiteral("cod_bare")};
const QStringList scanKey{QStringLiteral("id_tranz"), QStringLiteral("articol")};

} // namespace

TwVeziScanari::TwVeziScanari(TdmCon &dmCon, const Settings &settings, QWidget *parent)
    : QDialog(parent),
      dsScanareStocDoc(&dmCon.conTez, QString::fromUtf8(articleCoverageSql), articleCoverageFields()),
      dsDocPozMarfaTM(&dmCon.conTez, QString::fromUtf8(documentScansSql), documentScansFields()),
      dsServiceLines(&dmCon.conTez, QString::fromUtf8(serviceLinesSql), serviceLinesFields()),
      ui(std::make_unique<Ui::TwVeziScanari>()),
      scanSettings_(settings.scans),
      settingsFile_(settings.file),
      watch_({&dsScanareStocDoc, &dsDocPozMarfaTM, &dsServiceLines})
{
    ui->setupUi(this);
    gridTop_ = ui->Grid3->y();
    gridBottom_ = ui->Grid3->geometry().bottom();
    placeStatusLines(); // empty, they take no room of the window
    fitToTexts(this);
    setWindowModality(Qt::ApplicationModal);
    for (ResultSet *ds : {&dsScanareStocDoc, &dsDocPozMarfaTM, &dsServiceLines})
        ds->setReadOnly(true);
    for (ResultSet *ds : {&dsScanareStocDoc, &dsServiceLines}) {
        ds->declareParam(QStringLiteral("pdatadoc"), FieldKind::Date);
        ds->declareParam(QStringLiteral("ptipdoc"), FieldKind::Text);
        ds->declareParam(QStringLiteral("pnrdoc"), FieldKind::Text);
    }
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
            if (dsServiceLines.isOpen())
                dsServiceLines.refresh();
            showCoverage();
        }
    });
    connectHandler(ui->Button2, &QPushButton::clicked, this, [this] {
        if (dsDocPozMarfaTM.isOpen()) {
            dsDocPozMarfaTM.refresh();
            showCoverage(); // the scans of unknown barcodes are counted from this list
        }
    });
    connectHandler(ui->ButtonFilter, &QPushButton::clicked, this, &TwVeziScanari::ButtonFilterClick);
    connectHandler(ui->ButtonFilterScan, &QPushButton::clicked, this, &TwVeziScanari::ButtonFilterScanClick);
    connectHandler(ui->ButtonExportScan, &QPushButton::clicked, this, &TwVeziScanari::ButtonExportScanClick);

    ui->CheckBoxUrmareste->setChecked(scanSettings_.follow);
    connectHandler(ui->CheckBoxUrmareste, &QCheckBox::toggled, this, [this](bool on) {
        follow();
        Settings::remember(settingsFile_, QStringLiteral("scans/follow"), on);
    });
    watch_.setIntervalSeconds(scanSettings_.refreshSeconds);
    watch_.onRows = [this](std::vector<Table> rows) {
        runHandler([&] { takeScans(std::move(rows[0]), std::move(rows[1]), std::move(rows[2])); });
    };
    watch_.onStatus = [this](const QString &problem) {
        followProblem_ = problem;
        showFollowingLine();
    };
    placeStatusLines();
    // Esc closes the window, as a dialog's does; these go to the grid in use.
    shortcutPresses(QKeySequence(Qt::Key_F5), {{ui->Grid3, ui->Button1}, {ui->Grid2, ui->Button2}});
    shortcutPresses(QKeySequence(Qt::CTRL | Qt::Key_F), {{ui->Grid3, ui->ButtonFilter}, {ui->Grid2, ui->ButtonFilterScan}});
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
    placeStatusLines(); // a narrower window may wrap them
}

void TwVeziScanari::FormShow()
{
    followProblem_.clear();
    soundProblem_.clear();
    ui->LabelUrmarire->clear();
    ui->Edit1->setText(pDataDoc.isValid() ? formatDate(pDataDoc) : QString());
    ui->Edit2->setText(pTipDoc);
    ui->Edit3->setText(pNrDoc);
    fitToTexts(this); // the key's texts are whole in the edits
    placeStatusLines();

    // Both lists let go of the previous document before either is read, so
    // that a read that fails or is cancelled leaves them empty: never showing,
    // refreshing or exporting another document's rows under this key.
    const DocumentKey key{pDataDoc, pTipDoc, pNrDoc};
    dsScanareStocDoc.close();
    setKeyParams(dsScanareStocDoc, key, articleCoverageKey);
    dsDocPozMarfaTM.close();
    setKeyParams(dsDocPozMarfaTM, key, documentScansKey);
    dsServiceLines.close();
    setKeyParams(dsServiceLines, key, articleCoverageKey); // with the key the articles are read for
    ui->LabelAcoperire->hide(); // until this document's articles are in
    watch_.settle(key, ui->CheckBoxUrmareste->isChecked());

    dsScanareStocDoc.open();
    dsDocPozMarfaTM.open();

    if (isBlindCount(pTipDoc)) {
        LinkGridToDataSourceBindSourceDB12->hideColumn(1);
    } else {
        LinkGridToDataSourceBindSourceDB12->showColumn(1);
        dsServiceLines.open(); // a blind count shows no coverage, so it needs none of this
    }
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

// New scans or lines came: the lists take them as the user left the grids,
// and a document that just turned complete, or something that just went
// wrong, is heard.
void TwVeziScanari::takeScans(Table articles, Table scans, Table services)
{
    if (dsServiceLines.isOpen())
        dsServiceLines.refreshWith(std::move(services));
    LinkGridToDataSourceBindSourceDB12->keepViewAcross(articleKey, [&] { dsScanareStocDoc.refreshWith(std::move(articles)); });
    LinkGridToDataSourceBindSourceDB2->keepViewAcross(scanKey, [&] { dsDocPozMarfaTM.refreshWith(std::move(scans)); });
    const DocumentCoverage before = coverage_;
    showCoverage();
    if (!mProc_)
        return;
    const CoverageChange change = changeBetween(before, coverage_);
    if (change.turnedComplete)
        playUnasked(QStringLiteral("beepGata.mp3"));
    if (change.wentWrong)
        playUnasked(QStringLiteral("beepERR.mp3"));
}

// Nobody pressed anything for this sound, and the store keeper holds a
// scanner, not the mouse: one that cannot play (its file missing after a
// download that failed) is said in the following's line, never in a box.
void TwVeziScanari::playUnasked(const QString &file)
{
    try {
        mProc_->tezPlay(file);
        soundProblem_.clear();
    } catch (const Error &e) {
        soundProblem_ = QStringLiteral("Sunetul nu s-a putut reda: %1").arg(e.message());
    }
    showFollowingLine();
}

// What keeps the following from working, then a sound that could not play.
void TwVeziScanari::showFollowingLine()
{
    QStringList problems{followProblem_, soundProblem_};
    problems.removeAll(QString());
    ui->LabelUrmarire->setText(problems.join(QStringLiteral("; ")));
    placeStatusLines();
}

// Each article marked by how far it is scanned, and the line above the grid
// saying how far the document is; never for a blind count, whose marks would
// give the expected quantities away.
void TwVeziScanari::showCoverage()
{
    coverage_ = {};
    const bool shown = dsScanareStocDoc.isOpen() && !isBlindCount(pTipDoc);
    ui->LabelAcoperire->setVisible(shown);
    if (!shown) {
        LinkGridToDataSourceBindSourceDB12->setRowMarks({});
        placeStatusLines();
        return;
    }
    QSet<QString> services;
    if (dsServiceLines.isOpen())
        for (uint32_t r = 0; r < dsServiceLines.table().rowCount(); ++r)
            services.insert(dsServiceLines.table().column(0).value(r).toString());
    const int articleField = dsScanareStocDoc.fieldIndex(QStringLiteral("articol"));
    const int barcodeField = dsScanareStocDoc.fieldIndex(QStringLiteral("cod_bare"));
    const int expectedField = dsScanareStocDoc.fieldIndex(QStringLiteral("cant"));
    const int scannedField = dsScanareStocDoc.fieldIndex(QStringLiteral("cant_scanata"));
    const auto lineAt = [=, this](uint32_t tableRow) {
        const Table &table = dsScanareStocDoc.table();
        const auto quantity = [&](int field) {
            const Column &c = table.column(field);
            return c.isNull(tableRow) ? 0.0 : c.floatAt(tableRow);
        };
        const QString article = table.column(articleField).value(tableRow).toString();
        return ArticleLine{article, table.column(barcodeField).value(tableRow).toString().trimmed(),
                           !services.contains(article), quantity(expectedField), quantity(scannedField)};
    };
    const QStyle *style = this->style();
    LinkGridToDataSourceBindSourceDB12->setRowMarks([this, lineAt, style](int row) -> std::optional<RowMark> {
        const Coverage coverage = coverageOf(lineAt(dsScanareStocDoc.tableRow(row)));
        const QString note = coverageNote(coverage);
        switch (coverage) {
        case Coverage::Complete:
            return RowMark{QColor(0xC8, 0xE6, 0xC9), style->standardIcon(QStyle::SP_DialogApplyButton), note};
        case Coverage::Short:
            return RowMark{QColor(0xFF, 0xE0, 0xB2), style->standardIcon(QStyle::SP_MessageBoxWarning), note};
        case Coverage::Over:
        case Coverage::UnknownBarcode:
            return RowMark{QColor(0xFF, 0xCD, 0xD2), style->standardIcon(QStyle::SP_MessageBoxCritical), note};
        case Coverage::NoBarcode:
            return RowMark{QColor(0xE0, 0xE0, 0xE0), style->standardIcon(QStyle::SP_MessageBoxInformation), note};
        case Coverage::None: break;
        }
        return std::nullopt;
    });
    // Of all the document's articles and scans, whatever the filters show.
    std::vector<ArticleLine> lines;
    lines.reserve(dsScanareStocDoc.table().rowCount());
    for (uint32_t r = 0; r < dsScanareStocDoc.table().rowCount(); ++r)
        lines.push_back(lineAt(r));
    QStringList unknownScans; // a scan whose barcode no article carries comes without an article
    if (dsDocPozMarfaTM.isOpen()) {
        const Table &scans = dsDocPozMarfaTM.table();
        const Column &article = scans.column(dsDocPozMarfaTM.fieldIndex(QStringLiteral("articol")));
        const Column &barcode = scans.column(dsDocPozMarfaTM.fieldIndex(QStringLiteral("cod_bare")));
        for (uint32_t r = 0; r < scans.rowCount(); ++r)
            if (article.isNull(r) || article.value(r).toString().isEmpty())
                unknownScans << barcode.value(r).toString();
    }
    coverage_ = documentCoverage(lines, unknownScans);
    ui->LabelAcoperire->setText(coverageSummary(coverage_));
    ui->LabelAcoperire->setStyleSheet(coverage_.isComplete() ? QStringLiteral("color: #2E7D32; font-weight: bold;") : QString());
    placeStatusLines();
}

// The coverage line and the following line show their whole texts: right of
// the upper list's buttons and above its filter line while a line fits there
// on one line; a line that does not gets a row of its own, the window's whole
// width, wrapped as it needs, and the upper grid gives up that much of its top.
void TwVeziScanari::placeStatusLines()
{
    if (gridBottom_ == 0)
        return; // not laid out yet
    ui->LabelUrmarire->setVisible(!ui->LabelUrmarire->text().isEmpty());
    constexpr int gap = 8;
    const int left = ui->Grid3->x(), right = width() - gap;
    const QRect spot(QPoint(ui->ButtonFilter->geometry().right() + 1 + gap, ui->Button1->y()),
                     QPoint(right - 1, ui->LabelFilter->y() - 1));
    int x = spot.left(), rows = gridTop_;
    bool inSpot = true;
    for (QLabel *label : {ui->LabelAcoperire, ui->LabelUrmarire}) {
        if (label->isHidden() || label->text().isEmpty()) {
            label->setGeometry(spot.left(), spot.top(), 0, 0); // no width of another text left to stretch the window
            continue;
        }
        label->ensurePolished(); // the style sheet's font
        const QMargins margins = label->contentsMargins();
        const int oneLine = label->fontMetrics().horizontalAdvance(label->text()) + margins.left() + margins.right()
                            + 2 * label->margin() + 2;
        const int oneLineHigh = label->heightForWidth(oneLine);
        inSpot = inSpot && x + oneLine - 1 <= spot.right() && oneLineHigh <= spot.height();
        if (inSpot) {
            label->setGeometry(x, spot.top() + (spot.height() - oneLineHigh) / 2, oneLine, oneLineHigh);
            x += oneLine + 2 * gap;
        } else {
            const int width = right - left;
            const int high = label->heightForWidth(width);
            label->setGeometry(left, rows, width, high);
            rows += high + 2;
        }
    }
    const int top = rows > gridTop_ ? rows + 2 : gridTop_;
    ui->Grid3->setGeometry(ui->Grid3->x(), top, ui->Grid3->width(), std::max(40, gridBottom_ - top + 1));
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
    wExportDataSet_->showFor(ui->ButtonExportScan, &dsDocPozMarfaTM, QStringLiteral("ExportScanari"));
}
