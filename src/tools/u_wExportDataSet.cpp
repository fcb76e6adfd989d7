#include "tools/u_wExportDataSet.h"

#include "data/Error.h"
#include "data/export/Export.h"
#include "ui/FitToTexts.h"
#include "ui/Handlers.h"
#include "ui/Services.h"
#include "ui/ShowOver.h"
#include "ui_u_wExportDataSet.h"

#include <QApplication>
#include <QDir>

using namespace wms;

namespace {
// The busy pointer for as long as the export runs, also when it fails.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TwExportDataSet::TwExportDataSet(TdmCon &, Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TwExportDataSet>()), services_(services)
{
    ui->setupUi(this);
    fitToTexts(this);
    connectHandler(ui->ButtonLocatieFisier, &QPushButton::clicked, this, &TwExportDataSet::ButtonLocatieFisierClick);
}

TwExportDataSet::~TwExportDataSet() = default;

void TwExportDataSet::showFor(QWidget *caller, DataSet *dataSet, const QString &fileName)
{
    PgQuery1 = dataSet;
    pFileName = fileName;
    showOver(this, caller);
}

void TwExportDataSet::ButtonLocatieFisierClick()
{
    const QString extension = ui->RadioButtonCsv->isChecked()    ? QStringLiteral("csv")
                              : ui->RadioButtonJson->isChecked() ? QStringLiteral("json")
                              : ui->RadioButtonXlsx->isChecked() ? QStringLiteral("xlsx")
                                                                 : QString();
    if (pFileName.isEmpty())
        pFileName = QStringLiteral("exportDate");
    const QString proposed =
        QDir::toNativeSeparators(services_.documentsFolder() + QLatin1Char('/') + pFileName + QLatin1Char('.') + extension);
    const std::optional<QString> path = services_.saveFileName(this, proposed, QStringLiteral("*.") + extension);
    if (!path)
        return;
    if (!PgQuery1 || !PgQuery1->isOpen())
        throw Error(QStringLiteral("DataSet inactiv"));
    // The radio button decides the format, whatever name the user typed.
    using Writer = void (*)(const DataSet &, const QString &);
    const Writer write = extension == QLatin1String("csv")    ? writeCsv
                         : extension == QLatin1String("json") ? writeJson
                         : extension == QLatin1String("xlsx") ? writeXlsx
                                                              : nullptr;
    if (!write)
        throw Error(QStringLiteral("Extensie necunoscuta=") + extension);
    {
        BusyCursor busy;
        write(*PgQuery1, *path);
    }
    services_.showMessage(this, QStringLiteral("Datele au fost exportate."));
}
