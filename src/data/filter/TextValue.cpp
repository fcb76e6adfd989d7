/*
 * Prepares the compared text once: folded code points for the decoding path, and its UTF-8 bytes,
 * lowered when case-insensitive, for the byte paths.
 */
#include "data/filter/TextValue.h"

namespace wms::filter {

TextValue::TextValue(const QString &text, bool ci)
    : ci_(ci), folded_(decoded(text, ci)), utf8_(text.toUtf8().toStdString())
{
    ascii_ = utf8::isAscii(utf8_);
    if (ci_)
        for (char &c : utf8_)
            c = lower(c);
}

int TextValue::compareFolded(std::string_view v) const
{
    thread_local std::u32string buffer;
    decode(v, true, buffer);
    return buffer.compare(folded_);
}

} // namespace wms::filter
