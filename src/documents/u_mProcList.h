#pragma once

#include "config/Settings.h"
#include "data/pg/ResultSet.h"

#include <QDate>
#include <QWidget>
#include <memory>

class TdmCon;
namespace Ui {
class TmProcList;
}

// The report module: writes the picking list of one document as an HTML page.
class TmProcList : public QWidget {
    Q_OBJECT
public:
    static const QString pageFileName; // in the working folder

    TmProcList(TdmCon &dmCon, const wms::ReportSettings &layout,
               QWidget *parent = nullptr);
    ~TmProcList() override;

    // Writes "rap_gestionar.html" for the document; false, and no file
    // written, when the document has no stockable line.
    bool printDocWMS_HTML(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc);

    wms::ResultSet dsPrintDoc;

private:
    std::unique_ptr<Ui::TmProcList> ui;
    wms::ReportSettings layout_;
};
