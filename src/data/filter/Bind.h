#pragma once

#include "data/filter/Evaluation.h"
#include "data/table/FieldDef.h"

#include <QLocale>

namespace wms::filter {

// The tests a parsed filter stands for over these fields: field names
// resolved, literals read as the kinds of the fields they meet. Checks in the
// order of the text, so that the first fault is the one reported. Throws Error
// for an unknown field, a value of the wrong kind or a field that is not a
// Boolean taken for a condition.
Bound bind(const Node &root, const FieldDefs &fields, bool caseInsensitive, const QLocale &locale);

} // namespace wms::filter
