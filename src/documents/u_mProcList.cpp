#include "documents/u_mProcList.h"

#include "data/Error.h"
#include "data/WholeFile.h"
#include "data/TextForms.h"
#include "documents/DocumentQueries.h"
#include "login/u_dmCon.h"
#include "ui_u_mProcList.h"

#include <algorithm>
#include <numeric>
#include <zint.h>

using namespace wms;

namespace {


const char *headPiece =
    "<!DOCTYPE html><html><head><style>@media print {  footer {    position: fixed;    bottom: 0;  }}table  "
    "{font-family: arial, sans-serif; border-collapse: collapse; width: 100%;}td, th {border: 1px solid #dddddd;  "
    "text-align: left;  padding: 8px;}tr:nth-child(even) {background-color: #dddddd;}</style></head><body><h2>";

struct ZintDelete {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintDelete>;

// The code drawn by zint, or nothing when zint refuses it as that symbology
// (a wrong check digit, a character it cannot encode).
ZintSymbol drawnBarcode(const QByteArray &utf8, int symbology)
{
    ZintSymbol symbol(ZBarcode_Create());
    if (!symbol)
        throw Error(QStringLiteral("No memory for a barcode"));
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the code is written above it
    symbol->height = 40;
    symbol->scale = 0.5f; // one unit of the drawing per module
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const int encoded = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                                        int(utf8.size()));
    if (encoded == ZINT_ERROR_TOO_LONG || encoded == ZINT_ERROR_INVALID_DATA || encoded == ZINT_ERROR_INVALID_CHECK)
        return {};
    if (encoded >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR)
        throw Error(QStringLiteral("Barcode %1: %2").arg(QString::fromUtf8(utf8), QString::fromUtf8(symbol->errtxt)));
    return symbol;
}

// The barcode of a line's code as an inline SVG image: EAN-13 when the code is
// a valid one, Code 128 otherwise; empty when neither takes the code.
QString barcodeSvg(const QString &code)
{
    const QByteArray utf8 = code.toUtf8();
    const bool thirteenDigits =
        utf8.size() == 13 && std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= '0' && c <= '9'; });
    ZintSymbol symbol = thirteenDigits ? drawnBarcode(utf8, BARCODE_EANX) : ZintSymbol();
    if (!symbol)
        symbol = drawnBarcode(utf8, BARCODE_CODE128);
    if (!symbol)
        return {};
    // Near EAN-13's smallest standard module (0.264 mm): a 20-character Code 128
    // then still leaves the other columns room on the page.
    constexpr double moduleMm = 0.26;
    auto n = [](double v) { return QString::number(v, 'g', 6); }; // a full stop whatever the locale
    const zint_vector &v = *symbol->vector;
    QString bars;
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next)
        bars += QStringLiteral("M%1 %2h%3v%4h-%3z").arg(n(r->x), n(r->y), n(r->width), n(r->height));
    // White behind the bars: the quiet zones must stay light on a shaded row.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"%1\" width=\"%2mm\" "
                          "height=\"%3mm\" viewBox=\"0 0 %4 %5\" shape-rendering=\"crispEdges\">"
                          "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><path d=\"%6\"/></svg>")
        .arg(htmlEscaped(code), n(v.width * moduleMm), n(v.height * moduleMm), n(v.width), n(v.height), bars);
}

} // namespace

const QString TmProcList::pageFileName = QStringLiteral("rap_gestionar.html");

QString htmlEscaped(const QString &text)
{
    QString out = text.toHtmlEscaped(); // < > & "
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

int naturalCompare(QStringView a, QStringView b)
{
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // The digits from k on, past their leading zeros; k moves past them.
    auto number = [&](QStringView s, qsizetype &k) {
        while (k < s.size() && s[k] == u'0')
            ++k;
        const qsizetype start = k;
        while (k < s.size() && isDigit(s[k]))
            ++k;
        return s.sliced(start, k - start);
    };
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const QStringView x = number(a, i), y = number(b, j);
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y))
                return c;
        } else {
            const QChar x = a[i++].toCaseFolded(), y = b[j++].toCaseFolded();
            if (x != y)
                return x < y ? -1 : 1;
        }
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return a.compare(b); // A02 and A2, a1 and A1: still one order
}

TmProcList::TmProcList(TdmCon &dmCon, Services &, const ReportSettings &layout, QWidget *parent)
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

QString TmProcList::pageHtml() const
{
    const ResultSet &ds = dsPrintDoc;
    const Table &t = ds.table();
    const int cData = ds.fieldIndex(QStringLiteral("data_doc")), cCant = ds.fieldIndex(QStringLiteral("cant"));
    auto text = [&](int row, const char *name) {
        return htmlEscaped(ds.valueAt(row, ds.fieldIndex(QLatin1String(name))).toString());
    };
    auto day = [&](int row) { return formatDate(ds.valueAt(row, cData).toDate()); };

    QString page = QLatin1String(headPiece);
    page += text(0, "tip_doc") + QLatin1String(" numar ") + text(0, "nr_doc") + QLatin1String(" din ") + day(0)
            + QLatin1String("<br>") + text(0, "partener") + QLatin1String("<br>") + text(0, "partener_punct_lucru")
            + QLatin1String("</h2>");
    page += QLatin1String("<table><tr><th>Cant</th><th>CodBare</th><th>CodA</th><th>Prd</th><th>Articol</th>"
                          "<th>LocMag</th></tr>");
    auto quantity = [&](int row) {
        const uint32_t r = ds.tableRow(row);
        return t.column(cCant).isNull(r) ? 0 : t.column(cCant).floatAt(r); // no quantity counts as 0
    };
    // Added in the query's order whatever the page's, so the total keeps its last digit.
    double total = 0;
    for (int row = 0; row < ds.recordCount(); ++row)
        total += quantity(row);
    for (const int row : pageOrder()) {
        page += QLatin1String("<tr><td>") + formatFloat(quantity(row)) + QLatin1String("</td>") + QLatin1String("<td>")
                + codeCell(row) + QLatin1String("</td>") + QLatin1String("<td>") + text(row, "cod_art")
                + QLatin1String("</td>") + QLatin1String("<td>") + text(row, "cod_producator") + QLatin1String("</td>")
                + QLatin1String("<td>") + text(row, "articol") + QLatin1String("</td>") + QLatin1String("<td>")
                + text(row, "locatie_agg") + QLatin1String("</td></tr>");
    }
    page += QLatin1String("<tr><td>") + formatFloat(total) + QLatin1String("</td>")
            + QStringLiteral("<td></td>").repeated(4) + QLatin1String("<td>Total</td>");
    const int last = ds.recordCount() - 1;
    page += QLatin1String("</table>") + QLatin1String("<footer>") + text(last, "tip_doc") + QLatin1String(", numar ")
            + text(last, "nr_doc") + QLatin1String(", din ") + day(last) + QLatin1String("</footer>") + QLatin1String("</body></html>");
    return page;
}

QString TmProcList::codeCell(int row) const
{
    const QString code = dsPrintDoc.valueAt(row, dsPrintDoc.fieldIndex(QStringLiteral("cod_bare"))).toString();
    if (!layout_.barcodes || code.isEmpty())
        return htmlEscaped(code);
    const QString svg = barcodeSvg(code);
    return svg.isEmpty() ? htmlEscaped(code) : htmlEscaped(code) + QLatin1String("<br>") + svg;
}

std::vector<int> TmProcList::pageOrder() const
{
    std::vector<int> rows(dsPrintDoc.recordCount());
    std::iota(rows.begin(), rows.end(), 0);
    if (layout_.order == ReportSettings::Order::Location) {
        const int cLoc = dsPrintDoc.fieldIndex(QStringLiteral("locatie_agg"));
        std::vector<QString> shelves(rows.size());
        for (const int row : rows)
            shelves[row] = dsPrintDoc.valueAt(row, cLoc).toString();
        // Stable: lines on one shelf keep the query's order, by article and line.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            if (shelves[a].isEmpty() || shelves[b].isEmpty())
                return shelves[b].isEmpty() && !shelves[a].isEmpty(); // lines with no shelf last
            return naturalCompare(shelves[a], shelves[b]) < 0;
        });
    }
    return rows;
}

bool TmProcList::printDocWMS_HTML(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc)
{
    dsPrintDoc.setParam(QStringLiteral("pDataDoc"), pDataDoc);
    dsPrintDoc.setParam(QStringLiteral("pTipDoc"), pTipDoc);
    dsPrintDoc.setParam(QStringLiteral("pNrDoc"), pNrDoc);
    if (dsPrintDoc.isOpen())
        dsPrintDoc.refresh();
    else
        dsPrintDoc.open();
    if (dsPrintDoc.isEmpty())
        return false;

    writeWholeFile(pageFileName, pageHtml().toUtf8()); // a failed write never leaves half a page
    return true;
}
