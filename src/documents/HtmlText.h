#pragma once

#include <QString>

namespace wms {

// Text with <, >, &, " and ' as HTML entities, safe in an element and in an
// attribute quoted either way.
QString htmlEscaped(const QString &text);

} // namespace wms
