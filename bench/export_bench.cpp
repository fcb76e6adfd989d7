// How long the windows stop answering while a million rows are exported to
// xlsx: the largest gap between two ticks of a 10 ms timer with the export
// run as a job and waited for as the program does it, beside the same export
// blocking the window (the writer called on the UI thread), as it did before;
// and the xlsx time beside the CSV time. The rows are made in memory: no
// server is needed.
#include "BenchApplication.h"
#include "EventLoopGap.h"
#include "data/dataset/DataSet.h"
#include "data/export/Export.h"
#include "tools/u_wExportDataSet.h"
#include "ui/Services.h"
#include "ui_u_wExportDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace wms;

namespace {

constexpr int rowCount = 1000000;

// A data set over rows made here, as a read would leave them.
class MadeRows : public DataSet {
public:
    void fill(Table table) { setRows(std::move(table)); }
};

// Ten fields of every kind an export writes, texts of several lengths and
// some fields without a value.
Table makeRows(int rows)
{
    auto field = [](const char *name, FieldKind kind) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.kind = kind;
        return f;
    };
    Table t({field("id", FieldKind::Integer), field("cod_bare", FieldKind::Text),
             field("articol", FieldKind::Text), field("cant", FieldKind::Float),
             field("id_tranz", FieldKind::BigInt), field("validat", FieldKind::Boolean),
             field("data_doc", FieldKind::Date), field("data_scan", FieldKind::DateTime),
             field("lot", FieldKind::Text), field("pret", FieldKind::Float)});
    t.reserve(size_t(rows));
    const int32_t firstDay = toDayNumber(QDate(2024, 1, 1));
    const int64_t firstMoment = toMicros(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    char text[64];
    for (int r = 0; r < rows; ++r) {
        t.column(0).appendInt32(r + 1);
        std::snprintf(text, sizeof text, "59%011lld", static_cast<long long>(r) * 7919 % 100000000);
        t.column(1).appendText(text);
        std::snprintf(text, sizeof text, "Articol de test nr. %d, ambalaj %d buc", r % 5000, r % 24 + 1);
        t.column(2).appendText(text);
        t.column(3).appendFloat(double(r % 1000) / 4);
        t.column(4).appendInt64(int64_t(r) * 1000003);
        t.column(5).appendBool(r % 3 == 0);
        t.column(6).appendInt32(firstDay + r % 365);
        t.column(7).appendInt64(firstMoment + int64_t(r) * 1234567);
        if (r % 4 == 0) {
            t.column(8).appendNull();
        } else {
            std::snprintf(text, sizeof text, "L%06d", r % 100000);
            t.column(8).appendText(text);
        }
        t.column(9).appendFloat(double(r % 10000) / 100);
    }
    t.commitRows(size_t(rows));
    return t;
}

// The window's services: the path asked for, and no modal box.
class BenchServices : public Services {
public:
    void showMessage(QWidget *, const QString &text) override { messages << text; }
    void showError(QWidget *, const QString &text) override { errors << text; }
    std::optional<QString> saveFileName(QWidget *, const QString &, const QString &) override { return path; }
    QString path;
    QStringList messages, errors;
};

using Run = EventLoopRun;

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    const BenchApplication app(argc, argv);

    MadeRows rows;
    rows.fill(makeRows(rowCount));
    const double tableMb = double(rows.table().memoryBytes()) / (1 << 20);

    // The snapshot the window takes on the UI thread before the job starts:
    // of every row, and of the few a filter leaves.
    const auto snapshotMs = [&rows] {
        std::vector<double> copies;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            const ExportRows shown = ExportRows::of(rows);
            copies.push_back(ms(t));
        }
        std::sort(copies.begin(), copies.end());
        return copies[copies.size() / 2];
    };
    const double wholeCopyMs = snapshotMs();
    rows.setFilter(QStringLiteral("id <= %1").arg(rowCount / 20));
    rows.setFiltered(true);
    const int filteredRows = rows.recordCount();
    const double filteredCopyMs = snapshotMs();
    rows.setFiltered(false);

    QTemporaryDir dir;
    BenchServices services;
    TwExportDataSet window(services);
    window.showFor(nullptr, &rows, QStringLiteral("bench"));
    const auto exportThroughWindow = [&](QRadioButton *format, const QString &name) {
        services.path = dir.filePath(name);
        format->setChecked(true);
        return ticking([&] { window.form().ButtonLocatieFisier->click(); });
    };
    const Run csv = exportThroughWindow(window.form().RadioButtonCsv, QStringLiteral("job.csv"));
    const Run xlsx = exportThroughWindow(window.form().RadioButtonXlsx, QStringLiteral("job.xlsx"));
    const Run blocked = ticking([&] { writeXlsx(rows, dir.filePath(QStringLiteral("blocking.xlsx"))); });
    const bool ok = services.errors.isEmpty() && services.messages.size() == 2;
    const auto mb = [&dir](const char *name) {
        return double(QFileInfo(dir.filePath(QString::fromLatin1(name))).size()) / (1 << 20);
    };

    std::printf("export of %d rows x %d fields made in memory (%.0f MB in columns)\n", rows.recordCount(),
                rows.table().columnCount(), tableMb);
    std::printf("  the rows shown taken on the UI thread: %.0f ms (median of 5);"
                " %.0f ms for the %d rows a filter leaves\n",
                wholeCopyMs, filteredCopyMs, filteredRows);
    std::printf("  xlsx as a job, windows painting: largest gap %.0f ms (aim <= 100 ms)"
                " in %.0f ms, %d ticks, %.0f MB\n",
                xlsx.largestGapMs, xlsx.totalMs, xlsx.ticks, mb("job.xlsx"));
    std::printf("  xlsx blocking, as before:         largest gap %.0f ms in %.0f ms, %d ticks\n", blocked.largestGapMs,
                blocked.totalMs, blocked.ticks);
    std::printf("  csv as a job:                     largest gap %.0f ms in %.0f ms, %.0f MB; xlsx/csv time %.1f\n",
                csv.largestGapMs, csv.totalMs, mb("job.csv"), xlsx.totalMs / csv.totalMs);
    if (!ok)
        std::printf("  FAILED: %s\n", qPrintable(services.errors.join(QLatin1Char('|'))));
    return ok ? 0 : 1;
}
