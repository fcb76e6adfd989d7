#pragma once

#include "data/filter/Folding.h"

#include <algorithm>
#include <cstring>

namespace wms::filter {

// A text a column's texts are compared with, prepared once for the fast
// ASCII path. compare runs once per row: its byte-wise paths stay inline.
class TextValue {
public:
    TextValue(const QString &text, bool ci);

    // Order of v against this text: <0, 0, >0.
    int compare(std::string_view v) const
    {
        if (!ci_) {
            const int c = std::memcmp(v.data(), utf8_.data(), std::min(v.size(), utf8_.size()));
            return c != 0 ? c : (v.size() < utf8_.size() ? -1 : v.size() > utf8_.size() ? 1 : 0);
        }
        if (ascii_ && utf8::isAscii(v)) {
            const size_t n = std::min(v.size(), utf8_.size());
            for (size_t i = 0; i < n; ++i) {
                const char a = lower(v[i]), b = utf8_[i];
                if (a != b)
                    return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
            }
            return v.size() < utf8_.size() ? -1 : v.size() > utf8_.size() ? 1 : 0;
        }
        return compareFolded(v);
    }

private:
    // Beyond ASCII: decodes and folds every character, a call anyway, so out of line.
    int compareFolded(std::string_view v) const;

    bool ci_;
    std::u32string folded_;
    std::string utf8_; // lower-cased when ci_
    bool ascii_ = false;
};

} // namespace wms::filter
