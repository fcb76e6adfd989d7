/*
 * Decodes the pattern once, folded when case-insensitive, and sorts it by shape: Exact with no
 * wildcard at all, Prefix when the only wildcard is a single % at the end, General otherwise.
 */
#include "data/filter/LikePattern.h"

namespace wms::filter {

LikePattern::LikePattern(const QString &pattern, bool ci) : ci_(ci), pattern_(decoded(pattern, ci))
{
    const size_t percent = pattern_.find(U'%');
    const bool underscore = pattern_.find(U'_') != std::u32string::npos;
    if (!underscore && percent == std::u32string::npos)
        shape_ = Exact;
    else if (!underscore && percent == pattern_.size() - 1)
        shape_ = Prefix;
    if (shape_ != General) {
        asciiLiteral_ = true;
        // A Prefix leaves out its trailing %, so 'ab%' gives literal_ "ab"; literal_ is read only
        // when asciiLiteral_ holds.
        for (size_t i = 0; i < pattern_.size() - (shape_ == Prefix ? 1 : 0); ++i) {
            asciiLiteral_ = asciiLiteral_ && pattern_[i] < 0x80;
            literal_ += char(pattern_[i]);
        }
    }
}

} // namespace wms::filter
