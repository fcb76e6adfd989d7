#include "documents/BarcodeDrawing.h"

#include "data/table/Error.h"
#include "documents/HtmlText.h"

#include <algorithm>
#include <memory>
#include <zint.h>

namespace wms {

namespace {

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

} // namespace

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

} // namespace wms
