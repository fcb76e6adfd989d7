/*
 * Shows the documents of the session's work point from a chosen day, with the current document's
 * lines below, and acts on the current document: it prints the picking list, stamps or clears the
 * listing date, and shows the scans. dsDoc is the master list, which writes back to table doc by
 * key, and dsDocPoz follows it by the same key; each is shown through a GridLink. The handlers use
 * the report, filter, scans and analysis windows that setPeers stores, so setPeers has to run
 * before any button that reaches them is pressed.
 */
#include "documents/u_wDocumenteWMS.h"

#include "data/table/Error.h"
#include "documents/DocumentQueries.h"
#include "documents/u_mProcList.h"
#include "login/u_dmCon.h"
#include "rules/DocumentKey.h"
#include "rules/DocumentTypes.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "tools/u_mFilterDs.h"
#include "ui/FitToTexts.h"
#include "ui/FrozenColumns.h"
#include "ui/Handlers.h"
#include "ui/Keyboard.h"
#include "ui/Services.h"
#include "ui_u_wDocumenteWMS.h"

using namespace wms;

namespace {

// Headers take clicks, and the user can drag column widths.
void setUpGrid(QTableView *grid)
{
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

} // namespace

TwDocumenteWMS::TwDocumenteWMS(TdmCon &dmCon, Services &services, QWidget *parent)
    : QWidget(parent),
      dsDoc(&dmCon.conTez, QString::fromUtf8(documentListSql), documentListFields()),
      dsDocPoz(&dmCon.conTez, QString::fromUtf8(documentLinesSql), documentLinesFields()),
      ui(std::make_unique<Ui::TwDocumenteWMS>()),
      dmCon_(dmCon),
      services_(services)
{
    ui->setupUi(this);
    fitToTexts(this);
    // The first pane gets 704 - 81 - 264 - 10 = 349 pixels and the lines pane gets 264.
    ui->Splitter1->setSizes({704 - 81 - 264 - 10, 264});
    setUpGrid(ui->Grid1);
    setUpGrid(ui->Grid3);

    dsDoc.declareParam(QStringLiteral("pDataIncep"), FieldKind::Date);
    dsDoc.declareParam(QStringLiteral("pEuPL"), FieldKind::Text);
    // Writes from the list go to table doc by the document key, which postListingDate relies on.
    dsDoc.setUpdatingTable(QStringLiteral("doc"), documentKeyNames());
    dsDocPoz.setReadOnly(true);
    // The lines are read for the list's current document, matched on the same key names.
    dsDocPoz.setMaster(&dsDoc, documentKeyNames());

    // Wide enough for six zeros plus 8 pixels, for the Scanat column.
    const int sixCharacters = ui->Grid1->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8;
    LinkGridToDataSourceBindSourceDB1 = std::make_unique<GridLink>(
        ui->Grid1, &dsDoc,
        std::vector<GridColumn>{{"data_doc", {}, 75},
                                {"tip_doc", {}, 50},
                                {"nr_doc", {}, 100},
                                {"are_scanari", QStringLiteral("Scanat"), sixCharacters, false},
                                {"tip_doc_fel", {}, 90},
                                {"magazie_sursa", {}, 90},
                                {"magazie_dest", {}, 90},
                                {"partener", {}, 150},
                                {"partener_punct_lucru", {}, 150},
                                {"data_stoc", {}, 75},
                                {"data_listare", {}, 75},
                                {"data_doc_sursa", {}, 75},
                                {"tip_doc_sursa", {}, 75},
                                {"nr_doc_sursa", {}, 75}});
    LinkGridToDataSourceBindSourceDB32 = std::make_unique<GridLink>(
        ui->Grid3, &dsDocPoz, std::vector<GridColumn>{{"scv", {}, 35}, {"articol", {}, 600}, {"cant", {}, 80}});
    // Shown in the lines grid while the lines are being read.
    LinkGridToDataSourceBindSourceDB32->setReadingText(QStringLiteral("Se citesc pozitiile..."));

    // Each move to another document decides whether the lines' quantity column shows.
    connectHandler(&dsDoc, &DataSet::afterScroll, this, &TwDocumenteWMS::dsDocAfterScroll);
    connectHandler(ui->Button1, &QPushButton::clicked, this, &TwDocumenteWMS::Button1Click);
    connectHandler(ui->Button2, &QPushButton::clicked, this, &TwDocumenteWMS::Button2Click);
    connectHandler(ui->Button3, &QPushButton::clicked, this, &TwDocumenteWMS::Button3Click);
    connectHandler(ui->Button4, &QPushButton::clicked, this, &TwDocumenteWMS::Button4Click);
    connectHandler(ui->ButtonFilter, &QPushButton::clicked, this, &TwDocumenteWMS::ButtonFilterClick);
    connectHandler(ui->ButtonVeziScanari, &QPushButton::clicked, this, &TwDocumenteWMS::ButtonVeziScanariClick);
    connectHandler(ui->ButtonAnalizaLivrari, &QPushButton::clicked, this, &TwDocumenteWMS::ButtonAnalizaLivrariClick);
    // The row count line follows every change in the rows the list shows.
    connect(LinkGridToDataSourceBindSourceDB1.get(), &GridLink::rowsShownChanged, this, &TwDocumenteWMS::showStatus);
    // A row scrolled far to the right, to its listing date, stays known by its key.
    const GridLink &list = *LinkGridToDataSourceBindSourceDB1;
    new FrozenColumns(ui->Grid1, {list.position(QStringLiteral("data_doc")), list.position(QStringLiteral("tip_doc")),
                                  list.position(QStringLiteral("nr_doc"))});

    // Enter in the date field and F5 both search, Ctrl+F filters, and Ctrl+P prints the picking
    // list.
    enterPresses({ui->DateEdit1}, ui->Button1);
    shortcutPresses(QKeySequence(Qt::Key_F5), ui->Button1);
    shortcutPresses(QKeySequence(Qt::CTRL | Qt::Key_F), ui->ButtonFilter);
    shortcutPresses(QKeySequence(Qt::CTRL | Qt::Key_P), ui->Button2);
    ui->Button1->setFocus();
    FormCreate();
}

TwDocumenteWMS::~TwDocumenteWMS() = default;

void TwDocumenteWMS::setPeers(TmProcList &report, TmFilterDs &filter, TwVeziScanari &scans,
                              TwWmsXqAnalizaLivrari &analysis)
{
    mProcList_ = &report;
    mFilterDs_ = &filter;
    wVeziScanari_ = &scans;
    wWmsXqAnalizaLivrari_ = &analysis;
}

void TwDocumenteWMS::showEvent(QShowEvent *event)
{
    showStatus(); // the login before this showing decides who
    QWidget::showEvent(event);
}

void TwDocumenteWMS::showStatus()
{
    ui->LabelSesiune->setText(sessionLine(dmCon_.session()));
    ui->LabelRanduri->setText(LinkGridToDataSourceBindSourceDB1->rowCountText(QStringLiteral("document"),
                                                                              QStringLiteral("documente")));
}

// The search starts three days before today: on the 10th of a month it starts from the 7th.
void TwDocumenteWMS::FormCreate() { ui->DateEdit1->setDate(services_.now().date().addDays(-3)); }

void TwDocumenteWMS::Button1Click()
{
    ui->LabelActiune->clear(); // what was stamped belongs to the list before
    // The start date is read from the field on every search.
    dsDoc.setParam(QStringLiteral("pDataIncep"), ui->DateEdit1->date());
    if (dsDoc.isOpen()) {
        dsDoc.refresh(DataSet::Sort::Reset); // a new search comes in the query's order
    } else {
        dsDoc.setParam(QStringLiteral("pEuPL"), dmCon_.session().glEuPL); // taken once: one login per run
        dsDoc.open();
    }
    // The refresh above set the lines following the current document; a
    // search waits for them, as for the list.
    if (dsDocPoz.isOpen())
        dsDocPoz.refresh();
    else
        dsDocPoz.open();
}

void TwDocumenteWMS::Button2Click()
{
    // With no current document there is nothing to print.
    if (dsDoc.isEmpty())
        return;
    // Blind count types never get a picking list; this Error stops before any file is written.
    if (isBlindCount(dsDoc.value(QStringLiteral("tip_doc")).toString()))
        throw Error(QStringLiteral("Acest tip de document nu se listeaza !"));
    // The key of the current document. false means the query found no stockable line and no file
    // was written.
    const bool written = mProcList_->printDocWMS_HTML(dsDoc.value(QStringLiteral("data_doc")).toDate(),
                                                      dsDoc.value(QStringLiteral("tip_doc")).toString(),
                                                      dsDoc.value(QStringLiteral("nr_doc")).toString());
    // Opening the page anyway would show the previous document's picking list.
    if (!written) {
        services_.showMessage(this, QStringLiteral("Documentul nu are pozitii stocabile."));
        return;
    }
    // Reached only after a page for this document has been written.
    services_.openFile(TmProcList::pageFileName);
}

// The document stays current after the post, even when the filter no longer
// passes it: nothing runs after the write that could fail.
void TwDocumenteWMS::postListingDate(const QVariant &value)
{
    // Edits the current row; the post below writes the listing date to doc.
    dsDoc.edit();
    dsDoc.setValue(QStringLiteral("data_listare"), value);
    try {
        dsDoc.post();
    } catch (const Error &e) {
        dsDoc.cancel(); // the list shows the value from before
        if (e.sqlState() == QLatin1String("08007")) // the commit sent, its answer lost
            throw Error(QStringLiteral("Nu se stie daca data listarii a fost salvata: legatura cu serverul s-a pierdut. "
                                       "Apasati \"Cauta\" pentru a vedea ce s-a pastrat (%1)")
                            .arg(e.message()),
                        e.kind(), e.sqlState());
        // Other failures are thrown again with the same message, kind and SQL state.
        throw Error(e.message(), e.kind(), e.sqlState());
    }
    // The stamp shows where it landed, however narrow the window; the key
    // columns stay in sight beside it, and the status line says what was done.
    const GridLink &list = *LinkGridToDataSourceBindSourceDB1;
    // recNo serves as the grid model's row, and the column is found by name in the list's layout.
    list.grid()->scrollTo(list.model()->index(dsDoc.recNo(), list.position(QStringLiteral("data_listare"))));
    // For example "Data listarii pusa: NIR 12 din" followed by the document date as dd.MM.yyyy,
    // whatever the locale; the word is "stearsa" when the date was cleared.
    ui->LabelActiune->setText(QStringLiteral("Data listarii %1: %2 %3 din %4")
                                  .arg(value.isNull() ? QStringLiteral("stearsa") : QStringLiteral("pusa"),
                                       dsDoc.value(QStringLiteral("tip_doc")).toString(),
                                       dsDoc.value(QStringLiteral("nr_doc")).toString(),
                                       dsDoc.value(QStringLiteral("data_doc")).toDate().toString(QStringLiteral("dd.MM.yyyy"))));
}

void TwDocumenteWMS::Button3Click()
{
    // Stamps only a document with no listing date; a date already set stays as it is.
    if (dsDoc.isEmpty() || !dsDoc.isNull(QStringLiteral("data_listare")))
        return;
    postListingDate(services_.now());
}

void TwDocumenteWMS::Button4Click()
{
    // Clears only a listing date that is there.
    if (dsDoc.isEmpty() || dsDoc.isNull(QStringLiteral("data_listare")))
        return;
    postListingDate(QVariant());
}

void TwDocumenteWMS::ButtonFilterClick()
{
    // The filter acts on the list's rows, so the list must have been opened.
    if (!dsDoc.isOpen())
        throw Error(QStringLiteral("Apasati butonul \"Cauta\""));
    mFilterDs_->showFor(QStringLiteral("DocumenteWMS"), ui->ButtonFilter, LinkGridToDataSourceBindSourceDB1.get(),
                        ui->LabelFilterF);
}

void TwDocumenteWMS::ButtonVeziScanariClick()
{
    // No check: with no current document the viewer gets empty values.
    wVeziScanari_->showFor({dsDoc.value(QStringLiteral("data_doc")).toDate(), dsDoc.value(QStringLiteral("tip_doc")).toString(),
                            dsDoc.value(QStringLiteral("nr_doc")).toString()});
}

void TwDocumenteWMS::ButtonAnalizaLivrariClick()
{
    // Show, raise and activate bring the one analysis window forward, whether it is hidden or
    // behind others.
    wWmsXqAnalizaLivrari_->show();
    wWmsXqAnalizaLivrari_->raise();
    wWmsXqAnalizaLivrari_->activateWindow();
}

void TwDocumenteWMS::dsDocAfterScroll()
{
    // Column 2 of the lines grid is cant, so blind count documents show their lines without
    // quantities.
    if (isBlindCount(dsDoc.value(QStringLiteral("tip_doc")).toString()))
        LinkGridToDataSourceBindSourceDB32->hideColumn(2);
    else
        LinkGridToDataSourceBindSourceDB32->showColumn(2);
}
