#pragma once

#include "data/table/Utf8.h"

#include <QChar>
#include <QString>
#include <string>

// The case-insensitive option over the columns' UTF-8 texts: ASCII letters
// lowered byte by byte on the fast paths, every character folded otherwise.
namespace wms::filter {

inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Code points of a UTF-8 text (at most limit of them), case-folded when
// asked; reuses the buffer.
inline void decode(std::string_view s, bool fold, std::u32string &out, size_t limit = std::u32string::npos)
{
    out.clear();
    for (size_t i = 0; i < s.size() && out.size() < limit;) {
        const char32_t cp = utf8::next(s, i);
        out.push_back(fold ? QChar::toCaseFolded(cp) : cp);
    }
}

std::u32string decoded(const QString &text, bool fold);

} // namespace wms::filter
