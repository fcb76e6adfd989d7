/*
 * Turns a QString into its code points, case-folded when asked, by way of its UTF-8 bytes.
 */
#include "data/filter/Folding.h"

namespace wms::filter {

std::u32string decoded(const QString &text, bool fold)
{
    std::u32string out;
    const QByteArray utf8 = text.toUtf8();
    decode({utf8.constData(), size_t(utf8.size())}, fold, out);
    return out;
}

} // namespace wms::filter
