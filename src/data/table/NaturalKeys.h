#pragma once

#include "data/table/PrimaryRanks.h"
#include "data/table/TextNumbers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace wms::sorting {

// Sort keys of texts that hold digits, in the ranks of their characters with
// each number as a number. A number takes one rank of its band, between the
// characters before digits and those after them, for its length and first
// digit (past eight digits: the band's last rank, then bytes for the length),
// then the rest of its digits two to a byte. So a number meets a character as
// a digit would, and another number by length and then digit by digit; its
// bytes after the first meet only those of a number as long. One to three
// digits take no more bytes than characters.
class NaturalKeys {
public:
    explicit NaturalKeys(const PrimaryRanks &ranks) : ranks_(ranks) {}

    // The first sixteen bytes of the text from pos on into key and next
    // (big-endian, zero-padded).
    void pack(std::string_view t, size_t pos, uint64_t &key, uint64_t &next) const
    {
        uint8_t out[16 + 4]; // a short number's digits are written four bytes at once
        size_t k = 0;
        while (k < 16 && pos < t.size()) {
            if (!isDigit(t[pos])) {
                out[k++] = ranks_.next(t, pos);
                continue;
            }
            if (shortNumber(t, pos, out, k))
                continue;
            const Number n = numberAt(t, pos);
            size_t d = n.start;
            const size_t head = n.length() == 0 ? 0
                                : n.length() <= 8 ? 1 + (n.length() - 1) * 9 + size_t(t[d++] - '1')
                                                  : PrimaryRanks::numberRanks - 1;
            out[k++] = ranks_.numberRank(head);
            if (n.length() > 8)
                for (size_t rest = n.length() - 9; k < 16; rest -= 255) {
                    out[k++] = uint8_t(std::min<size_t>(rest, 255));
                    if (rest < 255)
                        break;
                }
            for (; d + 1 < n.end && k < 16; d += 2)
                out[k++] = uint8_t((t[d] - '0') * 10 + (t[d + 1] - '0'));
            if (d < n.end && k < 16)
                out[k++] = uint8_t((t[d] - '0') * 10);
            pos = n.end;
        }
        if (k < 16)
            std::memset(out + k, 0, 16 - k);
        std::memcpy(&key, out, 8);
        std::memcpy(&next, out + 8, 8);
        if constexpr (std::endian::native == std::endian::little) {
            key = __builtin_bswap64(key);
            next = __builtin_bswap64(next);
        }
    }

    // The two texts compared as pack orders them, to their ends.
    int compare(std::string_view a, std::string_view b) const
    {
        size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const bool da = isDigit(a[i]), db = isDigit(b[j]);
            if (da && db) {
                const Number x = numberAt(a, i), y = numberAt(b, j);
                if (x.length() != y.length())
                    return x.length() < y.length() ? -1 : 1;
                if (const int c = a.substr(x.start, x.length()).compare(b.substr(y.start, y.length())); c != 0)
                    return c < 0 ? -1 : 1;
                i = x.end;
                j = y.end;
                continue;
            }
            // A number and a character: as a digit and the character (they differ).
            const uint8_t x = da ? ranks_.numberRank(0) : ranks_.next(a, i), y = db ? ranks_.numberRank(0) : ranks_.next(b, j);
            if (x != y)
                return x < y ? -1 : 1;
        }
        return i < a.size() ? 1 : j < b.size() ? -1 : 0;
    }

private:
    // The number at pos as pack writes it, read eight bytes at once rather
    // than with a branch per digit, when it ends within the eight bytes from
    // pos (as good as all numbers do) and the text has eight bytes. Its bytes
    // go to out at k (up to four) and pos and k move past them. False, and
    // nothing done, for any other.
    bool shortNumber(std::string_view t, size_t &pos, uint8_t *out, size_t &k) const
    {
        if constexpr (std::endian::native != std::endian::little)
            return false;
        if (t.size() < 8)
            return false;
        uint64_t w;
        if (pos + 8 <= t.size()) {
            std::memcpy(&w, t.data() + pos, 8);
        } else { // the text's last eight bytes, those before pos shifted out: zeros after its end
            std::memcpy(&w, t.data() + t.size() - 8, 8);
            w >>= 8 * (pos + 8 - t.size());
        }
        const uint64_t x = w ^ 0x3030303030303030u; // digits become 0..9
        const uint64_t low = 0x7F7F7F7F7F7F7F7Fu, high = 0x8080808080808080u;
        const uint64_t other = (((x & low) + 0x7676767676767676u) | x) & high; // bytes that are no digit
        if (other == 0)
            return false;
        const int run = std::countr_zero(other) / 8;
        const uint64_t nonzero = (((x & low) + low) | x) & high; // bytes that are no '0'
        const int zeros = std::countr_zero(nonzero) / 8;         // never past the run
        const int length = run - zeros;
        const uint64_t digits = x >> (8 * zeros);
        const int first = int(digits & 0xFF);
        out[k] = ranks_.numberRank(length == 0 ? 0 : 1 + size_t(length - 1) * 9 + size_t(first - 1));
        uint64_t v = length <= 1 ? 0 : (digits >> 8) & (~uint64_t(0) >> (64 - 8 * (length - 1)));
        v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu; // pairs in bytes 0, 2, 4; an odd last digit times ten
        v = (v | (v >> 8)) & 0x0000FFFF0000FFFFu;
        v = (v | (v >> 16)) & 0xFFFFFFFFu;
        const auto pairs = uint32_t(v);
        std::memcpy(out + k + 1, &pairs, 4);
        k += 1 + size_t(length) / 2;
        pos += size_t(run);
        return true;
    }

    const PrimaryRanks &ranks_;
};

} // namespace wms::sorting
