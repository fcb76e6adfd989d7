// Opening a 1,000,000-row result set of 10 mixed columns, against raw libpq
// fetching the same rows, side by side in one run. Each side runs in a process
// of its own, so that one side's peak memory cannot mask the other's. Needs
// the server that scripts/bench starts (WMSXQ_TEST_PORT, WMSXQ_TEST_PASSFILE).
//
//   open_bench [rows] [rounds]     prepares the rows, runs the sides, prints the figures
//   open_bench --side NAME         one side once: prints "seconds peak-growth-bytes bytes-per-row"
#include "BenchServer.h"
#include "data/pg/ResultSet.h"
#include "data/table/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <map>

using namespace wms;
using Clock = std::chrono::steady_clock;

namespace {

// Ten columns of mixed kinds, all from the table that prepare() fills; every side reads with this
// one text, so each side fetches the same rows.
const char *query = "select id, articol, cod_bare, cant, data_doc, data_ora, activ, nr, um, locatie from bench_rows";

// Makes the rows once and reuses them. The database and table are created only when absent, and
// the table is refilled only when its row count differs from rows, so a second run with the same
// count skips the insert.
void prepare(int rows)
{
    Connection admin(benchServer(QStringLiteral("postgres")));
    // The database is looked up in pg_database before it is created, because PostgreSQL's create
    // database has no if not exists.
    const PgResultHandle exists = admin.exec(QStringLiteral("select 1 from pg_database where datname = 'bench_open'"));
    if (PQntuples(exists.get()) == 0)
        admin.exec(QStringLiteral("create database bench_open"));
    Connection db(benchServer(QStringLiteral("bench_open")));
    db.exec(QStringLiteral("create table if not exists bench_rows (id integer, articol varchar(200), cod_bare varchar(48), "
                           "cant double precision, data_doc date, data_ora timestamp, activ boolean, nr bigint, "
                           "um varchar(5), locatie text)"));
    const PgResultHandle count = db.exec(QStringLiteral("select count(*) from bench_rows"));
    // Example: with 1000000 rows already there, the call returns here; with 500000 there, the
    // table is emptied and refilled with 1000000.
    if (QByteArray(PQgetvalue(count.get(), 0, 0)).toInt() == rows)
        return;
    db.exec(QStringLiteral("truncate bench_rows"));
    // Row i runs from 1 to rows; locatie is null on every fifth row and activ is true on every
    // third, so the text and boolean columns hold a mix of values and nulls.
    db.exec(QStringLiteral(
                "insert into bench_rows select i, 'Articol ' || md5(i::text), lpad((594000000000 + i)::text, 13, '0'), "
                "(i % 1000) / 4.0, date '2020-01-01' + (i % 1800), timestamp '2020-01-01' + i * interval '97 second', "
                "i % 3 = 0, i::bigint * 1000, 'buc', case when i % 5 = 0 then null else 'A-' || (i % 97) end "
                "from generate_series(1, %1) i").arg(rows));
    // Run after the fill, so the rows' statistics and state are settled before any side reads
    // them.
    db.exec(QStringLiteral("vacuum analyze bench_rows"));
}

// Resident and peak resident memory of this process, in bytes.
size_t statusBytes(const char *key)
{
    // Linux-only; if the file cannot be opened the figure is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The key is matched as a line prefix, and the value is the first token after it, given in kB.
    // Example: "VmHWM:   20480 kB" gives 20480 * 1024 = 20971520.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toULongLong() * 1024;
    return 0;
}

// Touches every value, as a reader of the rows would.
size_t touch(const PGresult *res)
{
    // Adds each value's length and its first byte, so every value's memory is actually read, as a
    // reader of the rows would read it.
    size_t bytes = 0;
    const int rows = PQntuples(res), cols = PQnfields(res);
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < cols; ++f)
            bytes += size_t(PQgetlength(res, r, f)) + size_t(*PQgetvalue(res, r, f));
    return bytes;
}

// The reference: one statement, libpq holding the whole result.
size_t rawLibpq(pg_conn *conn)
{
    // The whole result is held in one PGresult before any value is touched, which gives the peak
    // memory the other sides are measured against.
    const PgResultHandle res = Connection::exec(conn, query, {});
    return touch(res.get());
}

// The two ways of streaming, in raw libpq: single-row mode, and a cursor read
// in batches with the next batch asked for before this one is read.
size_t rawSingleRow(pg_conn *conn)
{
    // Single-row mode must be asked for right after the send and before any PQgetResult. After
    // that, each result holds at most one row, and the loop ends on the null result that closes
    // the query.
    if (!PQsendQueryParams(conn, query, 0, nullptr, nullptr, nullptr, nullptr, 0) || !PQsetSingleRowMode(conn))
        throw Error(QStringLiteral("single-row mode refused"));
    size_t bytes = 0;
    while (PGresult *r = PQgetResult(conn)) {
        bytes += touch(r);
        PQclear(r);
    }
    return bytes;
}

size_t rawCursor(pg_conn *conn, int batch)
{
    // A cursor exists only inside a transaction, so one is begun first.
    Connection::exec(conn, "begin transaction read only", {});
    Connection::exec(conn, QByteArray("declare c no scroll cursor for ") + query, {});
    const QByteArray fetch = "fetch forward " + QByteArray::number(batch) + " from c";
    size_t bytes = 0;
    // The first fetch is sent before the loop. Each later one is sent before the batch in hand is
    // touched, so the server produces the next batch while this one is read.
    PQsendQuery(conn, fetch.constData());
    for (;;) {
        PgResultHandle res(PQgetResult(conn));
        // Results are drained until null, so the connection can take the next PQsendQuery.
        while (PgResultHandle(PQgetResult(conn))) {
        }
        // A short batch is the last one. Example: with 1000000 rows and a batch of 10000, 100 full
        // batches come, then a 101st with 0 rows ends the loop.
        const bool more = PQntuples(res.get()) == batch;
        if (more)
            PQsendQuery(conn, fetch.constData());
        bytes += touch(res.get());
        if (!more)
            return bytes;
    }
}

// Runs one side in this process. It prints the elapsed seconds, the growth of peak resident memory
// over the resident memory measured before the open, and, for result-set only, the table's bytes
// per row.
int side(const QString &name)
{
    Connection c(benchServer(QStringLiteral("bench_open")));
    const size_t before = statusBytes("VmRSS:");
    double perRow = 0;
    const auto t0 = Clock::now();
    if (name == QLatin1String("result-set")) {
        ResultSet rs(&c, QString::fromUtf8(query));
        rs.open();
        perRow = double(rs.table().memoryBytes()) / rs.recordCount();
    } else {
        const PgConnHandle conn = c.connect();
        size_t bytes = 0;
        if (name == QLatin1String("libpq"))
            bytes = rawLibpq(conn.get());
        else if (name == QLatin1String("single-row"))
            bytes = rawSingleRow(conn.get());
        else
            bytes = rawCursor(conn.get(), name.section(QLatin1Char('-'), 1).toInt());
        // The byte sum is given a use here, so the values touched are not left unused. A sum of 0
        // means no value was read.
        if (bytes == 0)
            std::puts("no data");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%.4f %zu %.1f\n", seconds, statusBytes("VmHWM:") - before, perRow);
    return 0;
}

// One side's samples, one per counted round; perRow keeps the value from the last round.
struct Figures {
    std::vector<double> seconds, peak;
    double perRow = 0;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // For an even count, this picks the upper of the two middle values. Example: with 4 values it
    // returns v[2].
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        // The child mode that main() starts in each process it launches.
        if (argc > 2 && QByteArray(argv[1]) == "--side")
            return side(QString::fromUtf8(argv[2]));
        const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
        const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
        prepare(rows);
        const QStringList sides{QStringLiteral("libpq"), QStringLiteral("result-set"), QStringLiteral("single-row"),
                                QStringLiteral("cursor-10000")};
        std::map<QString, Figures> figures;
        // The results of round -1 are read but not recorded.
        for (int round = -1; round < rounds; ++round) { // round -1 warms the server's cache
            for (const QString &name : sides) {
                QProcess p;
                // The program starts its own executable once per side and round, so no side's
                // memory high-water mark carries into another's.
                p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--side"), name});
                // The wait is 600000 ms, that is 10 minutes. Timing out or a nonzero exit aborts
                // the whole run, with the child's stderr in the message.
                if (!p.waitForFinished(600000) || p.exitCode() != 0)
                    throw Error(QStringLiteral("side %1 failed: %2").arg(name, QString::fromLocal8Bit(p.readAllStandardError())));
                const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
                if (round < 0)
                    continue;
                Figures &f = figures[name];
                f.seconds.push_back(out.value(0).toDouble());
                f.peak.push_back(out.value(1).toDouble());
                f.perRow = out.value(2).toDouble();
            }
        }
        // Raw libpq is the baseline, so the ratios below are result set over libpq, each taken
        // from the medians.
        const Figures &raw = figures[QStringLiteral("libpq")], &ours = figures[QStringLiteral("result-set")];
        std::printf("open %d rows x 10 columns, each side in its own process, median of %d rounds\n", rows, rounds);
        for (const QString &name : sides)
            std::printf("  %-12s %.3f s, peak memory growth %.0f MB\n", qPrintable(name), median(figures[name].seconds),
                        median(figures[name].peak) / 1e6);
        std::printf("result set vs raw libpq: time ratio %.2f (aim <= 1.15), peak memory ratio %.2f (aim <= 0.6)\n",
                    median(ours.seconds) / median(raw.seconds), median(ours.peak) / median(raw.peak));
        std::printf("result set memory: %.1f bytes per row\n", ours.perRow);
    } catch (const Error &e) {
        std::fprintf(stderr, "open_bench: %s\n", e.what());
        return 1;
    }
}
