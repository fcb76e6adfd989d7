/*
 * Runs the picking list query for one document and writes its page to a file in the working
 * folder. The constructor declares the three key parameters on a read-only result set. Each print
 * binds the key, runs the query and writes only when rows came back.
 */
#include "documents/u_mProcList.h"

#include "data/dataset/WholeFile.h"
#include "documents/DocumentQueries.h"
#include "documents/PickingPage.h"
#include "login/u_dmCon.h"
#include "ui_u_mProcList.h"

using namespace wms;

const QString TmProcList::pageFileName = QStringLiteral("rap_gestionar.html");

TmProcList::TmProcList(TdmCon &dmCon, const ReportSettings &layout, QWidget *parent)
    : QWidget(parent),
      dsPrintDoc(&dmCon.conTez, QString::fromUtf8(pickingListSql), pickingListFields()),
      ui(std::make_unique<Ui::TmProcList>()),
      layout_(layout)
{
    ui->setupUi(this);
    dsPrintDoc.declareParam(QStringLiteral("pDataDoc"), FieldKind::Date);
    dsPrintDoc.declareParam(QStringLiteral("pTipDoc"), FieldKind::Text);
    dsPrintDoc.declareParam(QStringLiteral("pNrDoc"), FieldKind::Text);
    dsPrintDoc.setReadOnly(true);
}

TmProcList::~TmProcList() = default;

bool TmProcList::printDocWMS_HTML(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc)
{
    setKeyParams(dsPrintDoc, {pDataDoc, pTipDoc, pNrDoc}, pickingListKey);
    // The first print opens the query; later prints re-run it with the new key.
    if (dsPrintDoc.isOpen())
        dsPrintDoc.refresh();
    else
        dsPrintDoc.open();
    if (dsPrintDoc.isEmpty())
        return false;

    writeWholeFile(pageFileName, pickingPage(dsPrintDoc, layout_).toUtf8()); // a failed write never leaves half a page
    return true;
}
