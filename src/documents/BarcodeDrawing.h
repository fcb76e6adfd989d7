#pragma once

#include <QString>

namespace wms {

// A code's barcode as an inline SVG image: EAN-13 when the code is a valid
// one, Code 128 otherwise; empty when neither takes the code. Throws Error
// when the drawing fails for any other reason.
QString barcodeSvg(const QString &code);

} // namespace wms
