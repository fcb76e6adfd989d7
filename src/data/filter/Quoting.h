#pragma once

#include <QString>

namespace wms {

// A text as a filter's text literal: enclosed in single quotes, every single
// quote inside doubled, so that the filter reads back exactly the text.
QString quotedFilterText(const QString &text);

} // namespace wms
