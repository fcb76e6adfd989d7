#pragma once

#include "data/dataset/DataSet.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace wms {
class Services;
}
namespace Ui {
class TwExportDataSet;
}

// Writes the rows of a result set, as its filter presents them, to a CSV,
// JSON or XLSX file chosen in a save dialog. The rows shown at the click are
// written on a worker and waited for as a read is: the progress window and
// its Cancel after a moment; a cancelled export writes nothing. A Cancel that
// comes once the file is being put in place comes too late: the window stays,
// without Cancel, until it is, and the export says it was written.
class TwExportDataSet : public QWidget {
    Q_OBJECT
public:
    TwExportDataSet(wms::Services &services, QWidget *parent = nullptr);
    ~TwExportDataSet() override;

    Ui::TwExportDataSet &form() { return *ui; }

    // The calling convention in one step: the result set, the proposed file
    // name, then shown non-modally.
    void showFor(QWidget *caller, wms::DataSet *dataSet, const QString &fileName);

    // Set by the caller before showing the window.
    QPointer<wms::DataSet> PgQuery1;
    QString pFileName; // without folder and extension

private:
    void ButtonLocatieFisierClick();

    std::unique_ptr<Ui::TwExportDataSet> ui;
    wms::Services &services_;
};
