#include "data/export/Export.h"

#include "data/dataset/WholeFile.h"
#include "data/export/PlainValues.h"
#include "data/export/RowProgress.h"
#include "data/export/XlsxParts.h"
#include "data/table/DateCodec.h"
#include "data/table/Error.h"
#include "data/table/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <memory>
#include <optional>
#include <xlsxwriter.h>

namespace wms {

namespace {

[[noreturn]] void cannotWrite(const QString &path, const QString &why)
{
    throw Error(QStringLiteral("Cannot write %1: %2").arg(path, why), ErrorKind::File);
}

// A text as a cell holds it. Excel reads "_xHHHH_" as the UTF-16 unit HHHH:
// control characters other than tab and line feed, and U+FFFE and U+FFFF,
// which no XML may hold, are written so; an underscore that would open such a
// sequence is itself written "_x005F_", so every text reads back as it was.
void appendXlsxText(std::string &out, std::string_view text)
{
    const auto control = [&](size_t i) {
        const auto u = static_cast<unsigned char>(text[i]);
        return u < 0x20 && u != '\t' && u != '\n';
    };
    const auto nonCharacter = [&](size_t i) {
        return text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() && (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
    };
    const auto opensSequence = [&](size_t i) { return text[i] == '_' || control(i) || nonCharacter(i); }; // once written
    const auto hex = [&](size_t i) { return std::isxdigit(static_cast<unsigned char>(text[i])) != 0; };
    for (size_t i = 0; i < text.size(); ++i) {
        if (control(i)) {
            char sequence[8];
            std::snprintf(sequence, sizeof sequence, "_x%04X_", unsigned(text[i]));
            out += sequence;
        } else if (nonCharacter(i)) {
            out += text[i + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            i += 2;
        } else if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && hex(i + 2) && hex(i + 3) && hex(i + 4)
                   && hex(i + 5) && opensSequence(i + 6)) {
            out += "_x005F_";
        } else {
            out += text[i];
        }
    }
}

constexpr size_t xlsxCellTextMax = 32767;
constexpr int64_t exactInDouble = int64_t(1) << 53;

// libxlsxwriter prints every number of a workbook (cells, dates, column
// widths) with the C library, which follows the calling thread's LC_NUMERIC: a
// decimal comma there makes the file unreadable. For as long as it lives, this
// thread prints numbers as the C locale does; its other categories stay.
#ifdef _WIN32
// Windows has no uselocale: the thread gets a locale of its own instead.
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread() : previousMode_(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE))
    {
        if (previousMode_ == -1)
            throw Error(QStringLiteral("Cannot give this thread a locale of its own"));
        const char *numbers = setlocale(LC_NUMERIC, nullptr);
        previous_ = numbers ? numbers : "C";
        if (!setlocale(LC_NUMERIC, "C")) {
            _configthreadlocale(previousMode_);
            throw Error(QStringLiteral("Cannot use the C locale's numbers on this thread"));
        }
    }
    ~CNumbersOnThisThread()
    {
        setlocale(LC_NUMERIC, previous_.c_str());
        _configthreadlocale(previousMode_);
    }
    CNumbersOnThisThread(const CNumbersOnThisThread &) = delete;
    CNumbersOnThisThread &operator=(const CNumbersOnThisThread &) = delete;

private:
    int previousMode_;
    std::string previous_;
};
#else
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread()
    {
        locale_t current = duplocale(uselocale(nullptr));
        locale_ = current ? newlocale(LC_NUMERIC_MASK, "C", current) : nullptr;
        if (!locale_) {
            if (current)
                freelocale(current);
            throw Error(QStringLiteral("Cannot use the C locale's numbers: ") + QString::fromLocal8Bit(std::strerror(errno)));
        }
        previous_ = uselocale(locale_);
    }
    ~CNumbersOnThisThread()
    {
        uselocale(previous_);
        freelocale(locale_);
    }
    CNumbersOnThisThread(const CNumbersOnThisThread &) = delete;
    CNumbersOnThisThread &operator=(const CNumbersOnThisThread &) = delete;

private:
    locale_t locale_ = nullptr;
    locale_t previous_ = nullptr;
};
#endif

// A workbook given up on before workbook_close (an error, a cancel): its
// sheets' row files, which only workbook_close closes, are closed here, or
// each would hold a descriptor and its disk space until the program ends.
struct WorkbookFree {
    void operator()(lxw_workbook *book) const
    {
        lxw_worksheet *sheet = nullptr;
        LXW_FOREACH_WORKSHEET(sheet, book)
        if (sheet->optimize_tmpfile) {
            std::fclose(sheet->optimize_tmpfile);
            sheet->optimize_tmpfile = nullptr;
            sheet->file = nullptr;
        }
        lxw_workbook_free(book);
    }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// The spreadsheet's date of a day number; none outside the years it shows.
std::optional<lxw_datetime> xlsxDate(int32_t dayNumber)
{
    const QDate d = fromDayNumber(dayNumber);
    if (d.year() < 1900 || d.year() > 9999)
        return std::nullopt;
    return lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0.0};
}

std::optional<lxw_datetime> xlsxDateTime(int64_t micros)
{
    const auto [day, rest] = splitMicros(micros);
    std::optional<lxw_datetime> t = xlsxDate(day);
    if (t) {
        const int64_t seconds = rest / 1000000;
        t->hour = int(seconds / 3600);
        t->min = int(seconds / 60 % 60);
        t->sec = double(seconds % 60) + double(rest % 1000000) / 1e6;
    }
    return t;
}

void write(const Table &t, const std::vector<uint32_t> &shown, const QString &path, JobState *job)
{
    const int columns = t.columnCount();
    const size_t rows = shown.size();
    if (rows >= LXW_ROW_MAX)
        cannotWrite(path, QStringLiteral("%1 rows, more than the %2 a sheet holds").arg(rows).arg(LXW_ROW_MAX - 1));
    RowProgress progress(job);

    const CNumbersOnThisThread cNumbers;
    // libxlsxwriter writes a file of its own, so it builds one in a scratch
    // folder that is copied into place whole. The target is tried first, so
    // that an unwritable place fails before any work, and opened again only
    // to put the workbook in place: until then nothing of it stands beside
    // the target.
    {
        const WholeFile tried(path);
    }
    QTemporaryDir scratch;
    if (!scratch.isValid())
        cannotWrite(path, scratch.errorString());
    if (job)
        job->removeAtQuit(scratch.path());
    const QByteArray scratchFolder = QFile::encodeName(scratch.path());
    const QString builtPath = scratch.filePath(QStringLiteral("export.xlsx"));
    errno = 0;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as written, memory stays flat
    options.tmpdir = const_cast<char *>(scratchFolder.constData());
    Workbook book(workbook_new_opt(QFile::encodeName(builtPath).constData(), &options));
    lxw_worksheet *sheet = book ? workbook_add_worksheet(book.get(), nullptr) : nullptr;
    if (!sheet)
        cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
    const auto check = [&path](lxw_error result) {
        if (result != LXW_NO_ERROR)
            cannotWrite(path, QString::fromUtf8(lxw_strerror(result)));
    };
    lxw_format *bold = workbook_add_format(book.get());
    format_set_bold(bold);
    lxw_format *dayFormat = workbook_add_format(book.get());
    format_set_num_format(dayFormat, "dd.mm.yyyy");
    lxw_format *momentFormat = workbook_add_format(book.get());
    format_set_num_format(momentFormat, "dd.mm.yyyy hh:mm:ss");

    std::string text; // the C API wants texts ending in a zero byte
    const auto writeText = [&](lxw_row_t at, lxw_col_t c, lxw_format *format = nullptr) {
        check(worksheet_write_string(sheet, at, c, text.c_str(), format));
    };
    for (int c = 0; c < columns; ++c) {
        const FieldKind kind = t.column(c).kind();
        if (isDateKind(kind)) // wide enough that a date does not show as ####
            check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), kind == FieldKind::Date ? 11 : 19, nullptr));
        text.clear();
        appendXlsxText(text, nameOf(t, c));
        writeText(0, lxw_col_t(c), bold);
    }
    if (columns > 0) {
        worksheet_freeze_panes(sheet, 1, 0);
        check(worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows), lxw_col_t(columns - 1)));
    }

    for (size_t row = 0; row < rows; ++row) {
        const uint32_t r = shown[row];
        const auto at = lxw_row_t(row + 1);
        for (int c = 0; c < columns; ++c) {
            const Column &col = t.column(c);
            if (col.isNull(r))
                continue;
            const auto x = lxw_col_t(c);
            text.clear();
            switch (col.kind()) {
            case FieldKind::Integer: check(worksheet_write_number(sheet, at, x, col.int32At(r), nullptr)); break;
            case FieldKind::BigInt:
                if (const int64_t v = col.int64At(r); v >= -exactInDouble && v <= exactInDouble) {
                    check(worksheet_write_number(sheet, at, x, double(v), nullptr));
                } else {
                    appendNumber(text, v);
                    writeText(at, x);
                }
                break;
            case FieldKind::Float:
                if (const double v = col.floatAt(r); std::isfinite(v)) {
                    check(worksheet_write_number(sheet, at, x, v, nullptr));
                } else {
                    text = std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity"; // as the server spells them
                    writeText(at, x);
                }
                break;
            case FieldKind::Boolean: check(worksheet_write_boolean(sheet, at, x, col.boolAt(r), nullptr)); break;
            case FieldKind::Date:
            case FieldKind::DateTime: {
                const bool isDate = col.kind() == FieldKind::Date;
                if (auto d = isDate ? xlsxDate(col.int32At(r)) : xlsxDateTime(col.int64At(r))) {
                    check(worksheet_write_datetime(sheet, at, x, &*d, isDate ? dayFormat : momentFormat));
                } else {
                    appendPlain(text, col, r);
                    writeText(at, x);
                }
                break;
            }
            case FieldKind::Text:
            case FieldKind::LongText: {
                const std::string_view v = col.textAt(r);
                if (v.size() > xlsxCellTextMax && utf8::utf16Length(v) > xlsxCellTextMax)
                    cannotWrite(path, QStringLiteral("the text of field %1 in row %2 is longer than the %3 characters "
                                                     "a cell holds (csv and json keep it whole)")
                                          .arg(t.fields()[size_t(c)].name)
                                          .arg(row + 1)
                                          .arg(xlsxCellTextMax));
                appendXlsxText(text, v);
                writeText(at, x);
                break;
            }
            }
        }
        progress.rowWritten();
    }

    progress.check(); // the workbook's zip takes a while yet
    check(workbook_close(book.release()));
    QFile built(builtPath);
    if (!built.open(QIODevice::ReadOnly))
        cannotWrite(path, built.errorString());
    const QByteArray bytes = built.readAll();
    if (built.error() != QFileDevice::NoError)
        cannotWrite(path, built.errorString());
    if (const QString part = firstPartCutShort(bytes); !part.isEmpty())
        cannotWrite(path, QStringLiteral("it could not be built whole in %1 (%2 is cut short: is that disk full?)")
                              .arg(QDir::toNativeSeparators(QDir::tempPath()), part));
    progress.commit();
    WholeFile file(path);
    file.write(bytes);
    file.commit();
}

} // namespace

void writeXlsx(const ExportRows &rows, const QString &path, JobState *job) { write(rows.table, rows.rows, path, job); }

void writeXlsx(const DataSet &dataSet, const QString &path)
{
    write(dataSet.table(), ExportRows::rowsShown(dataSet), path, nullptr);
}

} // namespace wms
