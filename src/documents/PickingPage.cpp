/*
 * Builds the picking list page as one HTML string. Page resolves every field index in its
 * constructor. text() then joins a heading from the first row, a table line per row in the order
 * the settings choose, the totals row and a footer from the last row. Cells hold escaped values,
 * except the code cell, which may add an SVG barcode. pickingPage rejects an empty set before
 * building a Page, since text() reads row 0.
 */
#include "documents/PickingPage.h"

#include "config/Settings.h"
#include "data/dataset/DataSet.h"
#include "data/table/Error.h"
#include "data/table/TextForms.h"
#include "documents/BarcodeDrawing.h"
#include "documents/HtmlText.h"
#include "rules/ShelfOrder.h"

#include <numeric>
#include <vector>

namespace wms {

namespace {

// Opens the h2 that text() closes. The fixed footer repeats on every printed page, and every even
// row is shaded.
const char *headPiece =
    "<!DOCTYPE html><html><head><style>@media print {  footer {    position: fixed;    bottom: 0;  }}table  "
    "{font-family: arial, sans-serif; border-collapse: collapse; width: 100%;}td, th {border: 1px solid #dddddd;  "
    "text-align: left;  padding: 8px;}tr:nth-child(even) {background-color: #dddddd;}</style></head><body><h2>";

// Six headings, in the order that line() and totalsRow() fill their cells.
const char *tableHead =
    "<table><tr><th>Cant</th><th>CodBare</th><th>CodA</th><th>Prd</th><th>Articol</th><th>LocMag</th></tr>";

QString cell(const QString &content)
{
    return QLatin1String("<td>") + content + QLatin1String("</td>");
}

// The page of one set of rows; every field looked up once.
class Page {
public:
    Page(const DataSet &ds, const ReportSettings &settings)
        : ds_(ds),
          settings_(settings),
          data_(at("data_doc")),
          tip_(at("tip_doc")),
          nr_(at("nr_doc")),
          partener_(at("partener")),
          punctLucru_(at("partener_punct_lucru")),
          cant_(at("cant")),
          codBare_(at("cod_bare")),
          codArt_(at("cod_art")),
          codProducator_(at("cod_producator")),
          articol_(at("articol")),
          locatie_(at("locatie_agg"))
    {
    }

    QString text() const
    {
        // last would be -1 for no rows, which pickingPage rules out.
        const int first = 0, last = ds_.recordCount() - 1;
        QString page = QLatin1String(headPiece);
        page += value(first, tip_) + QLatin1String(" numar ") + value(first, nr_) + QLatin1String(" din ")
                + day(first) + QLatin1String("<br>") + value(first, partener_) + QLatin1String("<br>")
                + value(first, punctLucru_) + QLatin1String("</h2>");
        page += QLatin1String(tableHead);
        for (const int row : order())
            page += line(row);
        page += totalsRow();
        page += QLatin1String("</table><footer>") + value(last, tip_) + QLatin1String(", numar ") + value(last, nr_)
                + QLatin1String(", din ") + day(last) + QLatin1String("</footer></body></html>");
        return page;
    }

private:
    int at(const char *name) const { return ds_.fieldIndex(QLatin1String(name)); }

    QString value(int row, int field) const { return htmlEscaped(ds_.valueAt(row, field).toString()); }
    // Formatted with the default locale's short date pattern, so the year always has four digits.
    QString day(int row) const { return formatDate(ds_.valueAt(row, data_).toDate()); }
    double quantity(int row) const
    {
        // Reads the stored column directly through tableRow, which maps the data set's row to the
        // table's.
        const Column &c = ds_.table().column(cant_);
        const uint32_t r = ds_.tableRow(row);
        return c.isNull(r) ? 0 : c.floatAt(r); // no quantity counts as 0
    }

    // The code, and its barcode below it when the settings ask for one.
    QString codeCell(int row) const
    {
        const QString code = ds_.valueAt(row, codBare_).toString();
        // Only the text is shown when barcodes are off or the row has no code.
        if (!settings_.barcodes || code.isEmpty())
            return htmlEscaped(code);
        const QString svg = barcodeSvg(code);
        // When neither symbology takes the code, the cell keeps the code as text alone. A drawing
        // that fails in any other way throws Error out of pickingPage.
        return svg.isEmpty() ? htmlEscaped(code) : htmlEscaped(code) + QLatin1String("<br>") + svg;
    }

    QString line(int row) const
    {
        return QLatin1String("<tr>") + cell(formatFloat(quantity(row))) + cell(codeCell(row))
               + cell(value(row, codArt_)) + cell(value(row, codProducator_)) + cell(value(row, articol_))
               + cell(value(row, locatie_)) + QLatin1String("</tr>");
    }

    // Left open: the kept pages have no "</tr>" after it.
    QString totalsRow() const
    {
        // Added in the query's order whatever the page's, so the total keeps its last digit.
        double total = 0;
        for (int row = 0; row < ds_.recordCount(); ++row)
            total += quantity(row);
        // The total goes under Cant, then four empty cells, then "Total" under LocMag: six cells,
        // as in tableHead.
        return QLatin1String("<tr>") + cell(formatFloat(total)) + cell({}).repeated(4) + cell(QStringLiteral("Total"));
    }

    // The rows in the order the page lists them: the query's, or the walk
    // along the shelves.
    std::vector<int> order() const
    {
        // shelfOrder gets one location per row, indexed like the data set, and gives back the row
        // numbers to list.
        if (settings_.order == ReportSettings::Order::Location) {
            QList<QString> locations;
            locations.reserve(ds_.recordCount());
            for (int row = 0; row < ds_.recordCount(); ++row)
                locations << ds_.valueAt(row, locatie_).toString();
            return shelfOrder(locations);
        }
        std::vector<int> rows(size_t(ds_.recordCount()));
        // Rows 0 to n-1 in the query's order, which sorts by article, then by line number.
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }

    const DataSet &ds_;
    const ReportSettings &settings_;
    const int data_, tip_, nr_, partener_, punctLucru_, cant_, codBare_, codArt_, codProducator_, articol_, locatie_;
};

} // namespace

QString pickingPage(const DataSet &rows, const ReportSettings &settings)
{
    if (rows.isEmpty())
        throw Error(QStringLiteral("A picking list needs at least one line"));
    return Page(rows, settings).text();
}

} // namespace wms
