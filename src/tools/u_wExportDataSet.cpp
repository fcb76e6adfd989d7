#include "tools/u_wExportDataSet.h"

#include "data/dataset/Job.h"
#include "data/export/Export.h"
#include "data/table/Error.h"
#include "ui/FitToTexts.h"
#include "ui/Handlers.h"
#include "ui/Keyboard.h"
#include "ui/Services.h"
#include "ui/ShowOver.h"
#include "ui_u_wExportDataSet.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

using namespace wms;

TwExportDataSet::TwExportDataSet(Services &services, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TwExportDataSet>()), services_(services)
{
    ui->setupUi(this);
    fitToTexts(this);
    connectHandler(ui->ButtonLocatieFisier, &QPushButton::clicked, this, &TwExportDataSet::ButtonLocatieFisierClick);
    escapeCloses(this);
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
    void (*write)(const ExportRows &, const QString &, JobState *) = nullptr;
    if (extension == QLatin1String("csv"))
        write = writeCsv;
    else if (extension == QLatin1String("json"))
        write = writeJson;
    else if (extension == QLatin1String("xlsx"))
        write = writeXlsx;
    if (!write)
        throw Error(QStringLiteral("Extensie necunoscuta=") + extension);
    // The rows shown now, the job's own: the data set may be read again while
    // they are written, and a cancelled job may still be ending after this returns.
    const auto rows = std::make_shared<const ExportRows>(ExportRows::of(*PgQuery1));
    Job job(
        QFileInfo(*path).fileName(),
        [rows, path = *path, write](JobState &state) {
            state.setRunning();
            write(*rows, path, &state);
        },
        Job::Unit::RowsWritten);
    job.run(); // a cancel ends the handler here, with nothing written, unless it came too late
    services_.showMessage(this, QStringLiteral("Datele au fost exportate."));
}
