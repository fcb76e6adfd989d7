/*
 * A window that runs a read-only query over a range of document dates and shows its rows in Grid1,
 * handing filtering and exporting to companion windows. The constructor builds the result set with
 * two date parameters, binds the grid columns, wires buttons and keys, then presets the range
 * through FormCreate. Button1Click copies both dates into the parameters and opens the query or
 * reads it again. The filter and export buttons use the pointers that setPeers stores, so setPeers
 * must run before either is pressed.
 */
#include "scans/u_wWmsXqAnalizaLivrari.h"

#include "data/table/Error.h"
#include "login/u_dmCon.h"
#include "scans/ScanQueries.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui/FitToTexts.h"
#include "ui/Handlers.h"
#include "ui/Keyboard.h"
#include "ui/Services.h"
#include "ui_u_wWmsXqAnalizaLivrari.h"

using namespace wms;

TwWmsXqAnalizaLivrari::TwWmsXqAnalizaLivrari(TdmCon &dmCon, Services &services, QWidget *parent)
    : QWidget(parent),
      dsAnalizaLivrari(&dmCon.conTez, QString::fromUtf8(deliveryAnalysisSql), deliveryAnalysisFields()),
      ui(std::make_unique<Ui::TwWmsXqAnalizaLivrari>()),
      services_(services)
{
    ui->setupUi(this);
    fitToTexts(this);
    // Button1Click sets these parameters by the same names, so a rename has to match both places.
    dsAnalizaLivrari.declareParam(QStringLiteral("pDataIncep"), FieldKind::Date);
    dsAnalizaLivrari.declareParam(QStringLiteral("pDataSf"), FieldKind::Date);
    dsAnalizaLivrari.setReadOnly(true);
    // Grid1 shows the listed fields of the result set in this order.
    LinkGridToDataSourceBindSourceDB1 = std::make_unique<GridLink>(
        ui->Grid1, &dsAnalizaLivrari,
        std::vector<GridColumn>{{"articol", {}, 300}, {"cod_bare", {}, 100}, {"data_doc", {}, 80},
                                {"tip_doc", {}, 80}, {"nr_doc", {}, 90}, {"tip_doc_fel", {}, 80},
                                {"data_anulare", {}, 80}, {"magazie_sursa", {}, 85}, {"magazie_dest", {}, 85},
                                {"cant", {}, 50}, {"stoc_intrare", {}, 70}, {"stoc_iesire", {}, 70}});
    connectHandler(ui->Button1, &QPushButton::clicked, this, &TwWmsXqAnalizaLivrari::Button1Click);
    connectHandler(ui->ButtonFilter, &QPushButton::clicked, this, &TwWmsXqAnalizaLivrari::ButtonFilterClick);
    connectHandler(ui->ButtonExport, &QPushButton::clicked, this, &TwWmsXqAnalizaLivrari::ButtonExportClick);
    // Enter in either date edit presses Button1, as F5 does, so a search runs from the keyboard.
    enterPresses({ui->DateEditDataIncep, ui->DateEditDataSf}, ui->Button1);
    shortcutPresses(QKeySequence(Qt::Key_F5), ui->Button1);
    shortcutPresses(QKeySequence(Qt::CTRL | Qt::Key_F), ui->ButtonFilter);
    escapeCloses(this);
    // FormCreate runs last, once the date edits exist. It only presets dates and does not open the
    // query.
    FormCreate();
}

TwWmsXqAnalizaLivrari::~TwWmsXqAnalizaLivrari() = default;

void TwWmsXqAnalizaLivrari::setPeers(TmFilterDs &filter, TwExportDataSet &exporter)
{
    mFilterDs_ = &filter;
    wExportDataSet_ = &exporter;
}

void TwWmsXqAnalizaLivrari::FormCreate()
{
    // Today comes from services_, not the clock. A day in mid-month gives the range from that
    // month's first day up to that day.
    const QDate today = services_.now().date();
    ui->DateEditDataIncep->setDate(QDate(today.year(), today.month(), 1));
    ui->DateEditDataSf->setDate(today);
}

void TwWmsXqAnalizaLivrari::Button1Click()
{
    dsAnalizaLivrari.setParam(QStringLiteral("pDataIncep"), ui->DateEditDataIncep->date());
    dsAnalizaLivrari.setParam(QStringLiteral("pDataSf"), ui->DateEditDataSf->date());
    // Only the first search opens the query. Later ones refresh the open result set that Grid1 is
    // already bound to.
    if (dsAnalizaLivrari.isOpen())
        dsAnalizaLivrari.refresh(DataSet::Sort::Reset); // a new search comes in the query's order
    else
        dsAnalizaLivrari.open();
}

void TwWmsXqAnalizaLivrari::ButtonFilterClick()
{
    // The filter window needs an open data set to list columns against, so the user is told to
    // search first.
    if (!dsAnalizaLivrari.isOpen())
        throw Error(QStringLiteral("Apasati butonul \"Cauta\""));
    // With no label of its own passed, the filter window shows the filter text in its own label
    // only.
    mFilterDs_->showFor(QStringLiteral("Analiza Livrari"), ui->ButtonFilter, LinkGridToDataSourceBindSourceDB1.get(),
                        nullptr);
}

void TwWmsXqAnalizaLivrari::ButtonExportClick()
{
    // fileName becomes the proposed file name, without extension, in the export window.
    wExportDataSet_->showFor(ui->ButtonExport, &dsAnalizaLivrari, QStringLiteral("AnalizaLivrari"));
}
