// Opening a 1,000,000-row result set of 10 mixed columns, against raw libpq
// fetching the same rows, side by side in one run. Needs the server that
// scripts/bench starts (WMSXQ_TEST_PORT, WMSXQ_TEST_PASSFILE).
#include "data/Error.h"
#include "data/ResultSet.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <sys/resource.h>

using namespace wms;
using Clock = std::chrono::steady_clock;

namespace {

ConnectionSettings server(const QString &db)
{
    ConnectionSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = qEnvironmentVariable("WMSXQ_TEST_PORT").toInt();
    s.database = db;
    s.user = QStringLiteral("tez");
    s.sslMode = QStringLiteral("require");
    s.passfile = qEnvironmentVariable("WMSXQ_TEST_PASSFILE");
    return s;
}

const char *query = "select id, articol, cod_bare, cant, data_doc, data_ora, activ, nr, um, locatie from bench_rows";

void prepare(int rows)
{
    Connection admin(server(QStringLiteral("postgres")));
    const PgResultHandle exists = admin.exec(QStringLiteral("select 1 from pg_database where datname = 'bench_open'"));
    if (PQntuples(exists.get()) == 0)
        admin.exec(QStringLiteral("create database bench_open"));
    Connection db(server(QStringLiteral("bench_open")));
    db.exec(QStringLiteral("create table if not exists bench_rows (id integer, articol varchar(200), cod_bare varchar(48), "
                           "cant double precision, data_doc date, data_ora timestamp, activ boolean, nr bigint, "
                           "um varchar(5), locatie text)"));
    const PgResultHandle count = db.exec(QStringLiteral("select count(*) from bench_rows"));
    if (QByteArray(PQgetvalue(count.get(), 0, 0)).toInt() == rows)
        return;
    db.exec(QStringLiteral("truncate bench_rows"));
    db.exec(QStringLiteral(
                "insert into bench_rows select i, 'Articol ' || md5(i::text), lpad((594000000000 + i)::text, 13, '0'), "
                "(i % 1000) / 4.0, date '2020-01-01' + (i % 1800), timestamp '2020-01-01' + i * interval '97 second', "
                "i % 3 = 0, i::bigint * 1000, 'buc', case when i % 5 = 0 then null else 'A-' || (i % 97) end "
                "from generate_series(1, %1) i").arg(rows));
    db.exec(QStringLiteral("vacuum analyze bench_rows"));
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double rawLibpq(const Connection &c)
{
    const auto t0 = Clock::now();
    const PgConnHandle conn = c.connect();
    const PgResultHandle res = Connection::exec(conn.get(), query, {});
    // Touch every value, as a reader of the rows would.
    size_t bytes = 0;
    const int rows = PQntuples(res.get()), cols = PQnfields(res.get());
    for (int r = 0; r < rows; ++r)
        for (int f = 0; f < cols; ++f)
            bytes += size_t(PQgetlength(res.get(), r, f));
    const auto t1 = Clock::now();
    if (bytes == 0)
        std::puts("no data");
    return seconds(t0, t1);
}

double ours(Connection &c, size_t &memory, int &count)
{
    ResultSet rs(&c, QString::fromUtf8(query));
    const auto t0 = Clock::now();
    rs.open();
    const auto t1 = Clock::now();
    memory = rs.table().memoryBytes();
    count = rs.recordCount();
    return seconds(t0, t1);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    try {
        prepare(rows);
        Connection c(server(QStringLiteral("bench_open")));
        std::vector<double> raw, mine;
        size_t memory = 0;
        int count = 0;
        rawLibpq(c); // warm the server's cache
        for (int i = 0; i < rounds; ++i) {
            raw.push_back(rawLibpq(c));
            mine.push_back(ours(c, memory, count));
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("rows: %d, rounds: %d (median of each)\n", count, rounds);
        std::printf("raw libpq fetch:        %.3f s\n", median(raw));
        std::printf("result set open:        %.3f s\n", median(mine));
        std::printf("ratio (ours / libpq):   %.2f\n", median(mine) / median(raw));
        std::printf("result set memory:      %.1f bytes per row\n", double(memory) / count);
        std::printf("process peak RSS:       %.1f MB\n", usage.ru_maxrss / 1024.0);
    } catch (const Error &e) {
        std::fprintf(stderr, "open_bench: %s\n", e.what());
        return 1;
    }
}
