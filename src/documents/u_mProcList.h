#pragma once

#include "data/ResultSet.h"

#include <QDate>
#include <QWidget>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TmProcList;
}

// The report module: writes the picking list of one document as an HTML page.
class TmProcList : public QWidget {
    Q_OBJECT
public:
    static const QString pageFileName; // in the working folder

    TmProcList(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TmProcList() override;

    // Writes "rap_gestionar.html" for the document; false, and no file
    // written, when the document has no stockable line.
    bool printDocWMS_HTML(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc);

    // The page for the rows of dsPrintDoc, as one text.
    QString pageHtml() const;

    wms::ResultSet dsPrintDoc;

private:
    std::unique_ptr<Ui::TmProcList> ui;
};

// Text with <, >, &, " and ' as HTML entities.
QString htmlEscaped(const QString &text);
