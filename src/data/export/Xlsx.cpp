#include "data/export/Export.h"

#include "data/dataset/WholeFile.h"
#include "data/export/PlainValues.h"
#include "data/export/RowProgress.h"
#include "data/export/ScratchFolder.h"
#include "data/export/XlsxParts.h"
#include "data/export/XlsxValues.h"
#include "data/table/Error.h"
#include "data/table/Utf8.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <memory>
#include <xlsxwriter.h>

namespace wms {

namespace {

[[noreturn]] void cannotWrite(const QString &path, const QString &why)
{
    throw Error(QStringLiteral("Cannot write %1: %2").arg(path, why), ErrorKind::File);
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
        if (previousMode_ == -1) {
            // msvcrt.dll, MinGW's C library, keeps one locale for the whole
            // process: it must write C numbers already, as the program sets
            // them at its start, and no thread may change them.
            const char *numbers = setlocale(LC_NUMERIC, nullptr);
            if (!numbers || std::strcmp(numbers, "C") != 0)
                throw Error(QStringLiteral("The C library writes numbers as locale %1 does, not as C does")
                                .arg(QString::fromLocal8Bit(numbers ? numbers : "?")));
            return;
        }
        const char *numbers = setlocale(LC_NUMERIC, nullptr);
        previous_ = numbers ? numbers : "C";
        if (!setlocale(LC_NUMERIC, "C")) {
            _configthreadlocale(previousMode_);
            throw Error(QStringLiteral("Cannot use the C locale's numbers on this thread"));
        }
    }
    ~CNumbersOnThisThread()
    {
        if (previousMode_ == -1)
            return;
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

// A workbook of one sheet, which libxlsxwriter builds as a file of its own
// in a scratch folder, its rows going to disk as they are written.
class SheetBuilder {
public:
    SheetBuilder(const QString &path, JobState *job) : path_(path)
    {
        ScratchFolder::removeAbandoned();
        if (!scratch_.isValid())
            cannotWrite(path, scratch_.errorString());
        if (job)
            job->removeAtQuit(scratch_.path());
        const QByteArray scratchFolder = QFile::encodeName(scratch_.path());
        builtPath_ = scratch_.filePath(QStringLiteral("export.xlsx"));
        errno = 0;
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to disk as written, memory stays flat
        options.tmpdir = const_cast<char *>(scratchFolder.constData());
        book_.reset(workbook_new_opt(QFile::encodeName(builtPath_).constData(), &options));
        sheet_ = book_ ? workbook_add_worksheet(book_.get(), nullptr) : nullptr;
        if (!sheet_)
            cannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
        bold_ = workbook_add_format(book_.get());
        format_set_bold(bold_);
        dayFormat_ = workbook_add_format(book_.get());
        format_set_num_format(dayFormat_, "dd.mm.yyyy");
        momentFormat_ = workbook_add_format(book_.get());
        format_set_num_format(momentFormat_, "dd.mm.yyyy hh:mm:ss");
    }

    // The first row: the columns' names in bold, frozen, with a filter over the rows to come.
    void writeTitles(const Table &t, size_t rows)
    {
        const int columns = t.columnCount();
        for (int c = 0; c < columns; ++c) {
            const FieldKind kind = t.column(c).kind();
            if (isDateKind(kind)) // wide enough that a date does not show as ####
                check(worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), kind == FieldKind::Date ? 11 : 19, nullptr));
            text_.clear();
            appendXlsxText(text_, nameOf(t, c));
            writeText(0, lxw_col_t(c), bold_);
        }
        if (columns > 0) {
            worksheet_freeze_panes(sheet_, 1, 0);
            check(worksheet_autofilter(sheet_, 0, 0, lxw_row_t(rows), lxw_col_t(columns - 1)));
        }
    }

    // Table row r as the sheet's row, the titles' being row 0.
    void writeRow(const Table &t, uint32_t r, size_t row)
    {
        const auto at = lxw_row_t(row + 1);
        for (int c = 0; c < t.columnCount(); ++c)
            if (!t.column(c).isNull(r))
                writeCell(t, c, r, at);
    }

    // The workbook whole: its zip written and read back, every part checked.
    QByteArray finish()
    {
        check(workbook_close(book_.release()));
        QFile built(builtPath_);
        if (!built.open(QIODevice::ReadOnly))
            cannotWrite(path_, built.errorString());
        const QByteArray bytes = built.readAll();
        if (built.error() != QFileDevice::NoError)
            cannotWrite(path_, built.errorString());
        if (const QString part = firstPartCutShort(bytes); !part.isEmpty())
            cannotWrite(path_, QStringLiteral("it could not be built whole in %1 (%2 is cut short: is that disk full?)")
                                   .arg(QDir::toNativeSeparators(QDir::tempPath()), part));
        return bytes;
    }

private:
    void check(lxw_error result) const
    {
        if (result != LXW_NO_ERROR)
            cannotWrite(path_, QString::fromUtf8(lxw_strerror(result)));
    }

    // text_, which the C API wants ending in a zero byte.
    void writeText(lxw_row_t at, lxw_col_t c, lxw_format *format = nullptr)
    {
        check(worksheet_write_string(sheet_, at, c, text_.c_str(), format));
    }

    void writeCell(const Table &t, int c, uint32_t r, lxw_row_t at)
    {
        const Column &col = t.column(c);
        const auto x = lxw_col_t(c);
        text_.clear();
        switch (col.kind()) {
        case FieldKind::Integer: check(worksheet_write_number(sheet_, at, x, col.int32At(r), nullptr)); break;
        case FieldKind::BigInt:
            if (const int64_t v = col.int64At(r); v >= -exactInDouble && v <= exactInDouble) {
                check(worksheet_write_number(sheet_, at, x, double(v), nullptr));
            } else {
                appendNumber(text_, v);
                writeText(at, x);
            }
            break;
        case FieldKind::Float:
            if (const double v = col.floatAt(r); std::isfinite(v)) {
                check(worksheet_write_number(sheet_, at, x, v, nullptr));
            } else {
                text_ = std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity"; // as the server spells them
                writeText(at, x);
            }
            break;
        case FieldKind::Boolean: check(worksheet_write_boolean(sheet_, at, x, col.boolAt(r), nullptr)); break;
        case FieldKind::Date:
        case FieldKind::DateTime: {
            const bool isDate = col.kind() == FieldKind::Date;
            if (auto d = isDate ? xlsxDate(col.int32At(r)) : xlsxDateTime(col.int64At(r))) {
                check(worksheet_write_datetime(sheet_, at, x, &*d, isDate ? dayFormat_ : momentFormat_));
            } else {
                appendPlain(text_, col, r);
                writeText(at, x);
            }
            break;
        }
        case FieldKind::Text:
        case FieldKind::LongText: {
            const std::string_view v = col.textAt(r);
            if (v.size() > xlsxCellTextMax && utf8::utf16Length(v) > xlsxCellTextMax)
                cannotWrite(path_, QStringLiteral("the text of field %1 in row %2 is longer than the %3 characters "
                                                  "a cell holds (csv and json keep it whole)")
                                       .arg(t.fields()[size_t(c)].name)
                                       .arg(at)
                                       .arg(xlsxCellTextMax));
            appendXlsxText(text_, v);
            writeText(at, x);
            break;
        }
        }
    }

    const QString &path_;
    ScratchFolder scratch_; // outlives the workbook, which closes its files in it first
    QString builtPath_;
    Workbook book_;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *bold_ = nullptr;
    lxw_format *dayFormat_ = nullptr;
    lxw_format *momentFormat_ = nullptr;
    std::string text_;
};

void write(const Table &t, const std::vector<uint32_t> &shown, const QString &path, JobState *job)
{
    const size_t rows = shown.size();
    if (rows >= LXW_ROW_MAX)
        cannotWrite(path, QStringLiteral("%1 rows, more than the %2 a sheet holds").arg(rows).arg(LXW_ROW_MAX - 1));
    RowProgress progress(job);

    const CNumbersOnThisThread cNumbers;
    // The workbook is built in a scratch folder and copied into place whole.
    // The target is tried first, so that an unwritable place fails before any
    // work, and opened again only to put the workbook in place: until then
    // nothing of it stands beside the target.
    {
        const WholeFile tried(path);
    }
    SheetBuilder sheet(path, job);
    sheet.writeTitles(t, rows);
    for (size_t row = 0; row < rows; ++row) {
        sheet.writeRow(t, shown[row], row);
        progress.rowWritten();
    }

    progress.check(); // the workbook's zip takes a while yet
    const QByteArray bytes = sheet.finish();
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
