/*
 * Finds the first part of a zip-packed workbook whose XML does not end by closing its root
 * element. firstPartCutShort reads the end record and walks the central directory. For each entry
 * it follows the offset to the local header and the part's data. It passes that data to readEnds,
 * which keeps only the first and last bytes of the inflated part. closesRoot then takes the root
 * element's name from the head and looks for its closing tag at the end of the tail. A directory
 * that cannot be read is reported with a placeholder name instead of a part name.
 */
#include "data/export/XlsxParts.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace wms {

namespace {

// Caps on what is kept: the head only has to reach the root's name, and the tail only has to hold
// its closing tag.
constexpr qsizetype headSize = 512, tailSize = 64;

// The first and the last bytes of a part; false when it does not inflate to its end.
bool readEnds(const char *data, qsizetype size, int method, QByteArray &head, QByteArray &tail)
{
    if (method == 0) { // stored
        head = QByteArray(data, std::min(size, headSize));
        tail = QByteArray(data + size - std::min(size, tailSize), std::min(size, tailSize));
        return true;
    }
    if (method != Z_DEFLATED)
        return false;
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, which is how zip stores a
    // part's data.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    // inflateEnd runs on every return below, including the early ones.
    const std::unique_ptr<z_stream, int (*)(z_streamp)> end(&z, inflateEnd);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(size);
    char out[1 << 16];
    for (int result = Z_OK; result != Z_STREAM_END;) {
        z.next_out = reinterpret_cast<Bytef *>(out);
        z.avail_out = sizeof out;
        result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            return false; // also input that ends before the stream does
        const qsizetype n = qsizetype(sizeof out - z.avail_out);
        head.append(out, std::min(n, headSize - head.size()));
        // The tail carries over between output chunks. With a 64-byte tail and a 40-byte chunk,
        // the last 24 old bytes and all 40 new ones remain.
        tail = (tail + QByteArray(out + n - std::min(n, tailSize), std::min(n, tailSize))).right(tailSize);
    }
    return true;
}

// Whether an XML document that starts with head and ends with tail closes its root element.
bool closesRoot(const QByteArray &head, const QByteArray &tail)
{
    qsizetype open = head.indexOf('<');
    while (open >= 0 && open + 1 < head.size() && (head[open + 1] == '?' || head[open + 1] == '!'))
        open = head.indexOf('<', open + 1); // past the declaration and comments
    if (open < 0)
        return false;
    qsizetype nameEnd = open + 1;
    while (nameEnd < head.size() && !std::strchr(" \t\r\n/>", head[nameEnd]))
        ++nameEnd;
    const QByteArray root = head.mid(open + 1, nameEnd - open - 1);
    // For example, a head of <?xml ...?><worksheet xmlns=...> gives the root worksheet, and the
    // trimmed tail must then end in </worksheet>.
    return !root.isEmpty() && tail.trimmed().endsWith("</" + root + '>');
}

} // namespace

QString firstPartCutShort(const QByteArray &zip)
{
    const auto fits = [&](qsizetype at, qsizetype n) { return at >= 0 && n >= 0 && at + n <= zip.size(); };
    // A read out of range gives 0, so a cut-off file fails a signature check instead of reading
    // past the buffer.
    const auto u16 = [&](qsizetype at) { return fits(at, 2) ? qFromLittleEndian<quint16>(zip.constData() + at) : 0u; };
    const auto u32 = [&](qsizetype at) { return fits(at, 4) ? qFromLittleEndian<quint32>(zip.constData() + at) : 0u; };

    // The end-of-directory record: the last 22 bytes, as no comment follows it.
    const qsizetype endRecord = zip.size() - 22;
    if (u32(endRecord) != 0x06054b50)
        return QStringLiteral("(the zip directory)");
    // Offset of the first directory entry; the entry count at offset 10 of the end record bounds
    // the loop.
    qsizetype entry = u32(endRecord + 16);
    for (unsigned i = 0, count = u16(endRecord + 10); i < count; ++i) {
        if (u32(entry) != 0x02014b50)
            return QStringLiteral("(the zip directory)");
        const int method = int(u16(entry + 10));
        const qsizetype packed = u32(entry + 20), nameLength = u16(entry + 28);
        const qsizetype local = u32(entry + 42);
        const QString name = fits(entry + 46, nameLength) ? QString::fromUtf8(zip.constData() + entry + 46, nameLength)
                                                          : QStringLiteral("(a part)");
        // The data starts after the 30-byte local header and its own name and extra field. For
        // example, a local header at 0 with an 11-byte name and no extra field puts the data at
        // 41.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        QByteArray head, tail;
        if (u32(local) != 0x04034b50 || !fits(data, packed)
            || !readEnds(zip.constData() + data, packed, method, head, tail) || !closesRoot(head, tail))
            return name;
        // Next entry: 46 fixed bytes plus the name, extra field and comment lengths.
        entry += 46 + nameLength + u16(entry + 30) + u16(entry + 32);
    }
    return {};
}

} // namespace wms
