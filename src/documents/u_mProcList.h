#pragma once

#include "config/Settings.h"
#include "data/ResultSet.h"

#include <QDate>
#include <QWidget>
#include <memory>
#include <vector>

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

    TmProcList(TdmCon &dmCon, wms::Services &services, const wms::ReportSettings &layout,
               QWidget *parent = nullptr);
    ~TmProcList() override;

    // Writes "rap_gestionar.html" for the document; false, and no file
    // written, when the document has no stockable line.
    bool printDocWMS_HTML(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc);

    // The page for the rows of dsPrintDoc, as one text.
    QString pageHtml() const;

    wms::ResultSet dsPrintDoc;

private:
    // Rows of dsPrintDoc in the order the page lists them.
    std::vector<int> pageOrder() const;
    // The CodBare cell of a row: the code, and its barcode when asked for.
    QString codeCell(int row) const;

    std::unique_ptr<Ui::TmProcList> ui;
    wms::ReportSettings layout_;
};

// Text with <, >, &, " and ' as HTML entities.
QString htmlEscaped(const QString &text);

// Negative, zero or positive as a sorts before, with or after b, the runs of
// digits inside compared as numbers (shelf A2 before A10) and letters without
// regard to case. Independent of the locale: shelves are codes, and every
// picker walks the same way.
int naturalCompare(QStringView a, QStringView b);
