#pragma once

#include "data/filter/Syntax.h"

namespace wms::filter {

// The tree of a filter text that holds more than spaces. Precedence, lowest
// first: or, and, not, then a comparison, like or is [not] null.
// Throws Error with the position of the fault for a malformed text.
std::unique_ptr<Node> parse(const QString &text);

} // namespace wms::filter
