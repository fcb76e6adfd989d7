#pragma once

#include "data/filter/Folding.h"

namespace wms::filter {

// like: % any run of characters, _ exactly one. match runs once per row: it
// stays inline, with a byte-wise path for a literal or prefix that is ASCII.
class LikePattern {
public:
    LikePattern(const QString &pattern, bool ci);

    bool match(std::string_view v) const
    {
        if (asciiLiteral_) {
            // Characters fold one to one, so a shorter text cannot match, and
            // while the bytes are ASCII they are the characters themselves.
            const size_t n = literal_.size();
            if (v.size() < n)
                return false;
            size_t i = 0;
            for (; i < n; ++i) {
                const char c = v[i];
                if (static_cast<unsigned char>(c) >= 0x80)
                    break;
                if ((ci_ ? lower(c) : c) != literal_[i])
                    return false;
            }
            if (i == n)
                return shape_ == Prefix || v.size() == n;
        }
        thread_local std::u32string buffer;
        if (shape_ == Prefix) { // only the characters the pattern spells out matter
            const size_t n = pattern_.size() - 1;
            decode(v, ci_, buffer, n);
            return buffer.size() == n && buffer.compare(0, n, pattern_, 0, n) == 0;
        }
        decode(v, ci_, buffer);
        return matchCodePoints(buffer);
    }

    bool matchText(const QString &value) const { return matchCodePoints(decoded(value, ci_)); }

private:
    bool matchCodePoints(const std::u32string &s) const
    {
        // Iterative wildcard match with one backtrack point per %.
        size_t si = 0, pi = 0, starS = 0;
        size_t starP = std::u32string::npos;
        const size_t sn = s.size(), pn = pattern_.size();
        while (si < sn) {
            if (pi < pn && (pattern_[pi] == U'_' || pattern_[pi] == s[si])) {
                ++si;
                ++pi;
            } else if (pi < pn && pattern_[pi] == U'%') {
                starP = pi++;
                starS = si;
            } else if (starP != std::u32string::npos) {
                pi = starP + 1;
                si = ++starS;
            } else {
                return false;
            }
        }
        while (pi < pn && pattern_[pi] == U'%')
            ++pi;
        return pi == pn;
    }

    enum Shape { Exact, Prefix, General };
    bool ci_;
    std::u32string pattern_;
    Shape shape_ = General;
    std::string literal_; // the pattern without its %, when it is all ASCII
    bool asciiLiteral_ = false;
};

} // namespace wms::filter
