// The program's own queries on the large company (db/bench.sql), side by
// side with the reference tools, in one run:
//   1. the delivery analysis over a year: result set open vs raw libpq;
//   3. CSV export of those rows from memory vs psql's \copy of the same query;
//   4. server time (EXPLAIN ANALYZE) of the document list, the text it was
//      given beside the program's, and of the scan viewer;
//   5. a grid over those rows: open to first paint, and scroll to the end;
//   6. the scan viewer's idle poll beside a full refresh of its two lists;
//   7. moving along the document list while its lines' reads are held by a
//      lock: the UI thread's time per move, and the longest event-loop gap.
// Needs scripts/bench (WMSXQ_TEST_PORT, WMSXQ_TEST_PASSFILE, WMSXQ_BENCH_DB).
#include "BenchApplication.h"
#include "BenchServer.h"
#include "EventLoopGap.h"
#include "config/Settings.h"
#include "data/export/Export.h"
#include "data/table/Error.h"
#include "documents/DocumentQueries.h"
#include "documents/GivenDocumentListSql.h"
#include "login/u_dmCon.h"
#include "scans/ScanQueries.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "ui/GridLink.h"
#include "ui/Services.h"
#include "ui_u_wWmsXqAnalizaLivrari.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTableView>
#include <cstdio>
#include <libpq-fe.h>

using namespace wms;

namespace {

// The query text with its :name parameters replaced by literal dates, for
// the tools that take plain SQL.
QString withDates(QString sql, const QDate &from, const QDate &to)
{
    sql.replace(QStringLiteral(":pDataIncep"), QStringLiteral("date '%1'").arg(from.toString(Qt::ISODate)));
    sql.replace(QStringLiteral(":pDataSf"), QStringLiteral("date '%1'").arg(to.toString(Qt::ISODate)));
    return sql.trimmed().remove(QRegularExpression(QStringLiteral(";$")));
}

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double executionMs(const Connection &c, const QString &sql, const std::vector<PgParam> &params)
{
    const PgResultHandle res = c.exec(QStringLiteral("explain (analyze, buffers) ") + sql, params);
    for (int i = 0; i < PQntuples(res.get()); ++i) {
        const QString line = QString::fromUtf8(PQgetvalue(res.get(), i, 0));
        if (line.startsWith(QLatin1String("Execution Time:")))
            return line.section(QLatin1Char(' '), 2, 2).toDouble();
    }
    return -1;
}

// 1. Open vs raw libpq, alternating, median of three.
void openBesideLibpq(TdmCon &dm, TwWmsXqAnalizaLivrari &analysis, const QDate &from, const QDate &to)
{
    ResultSet &ds = analysis.dsAnalizaLivrari;
    const QByteArray translated = translateNamedParameters(ds.sql()).sql.toUtf8();
    const std::vector<PgParam> dates{pgParam(FieldKind::Date, from), pgParam(FieldKind::Date, to)};
    std::vector<double> raw, ours;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        {
            const PgConnHandle conn = dm.conTez.connect();
            const PgResultHandle res = Connection::exec(conn.get(), translated, dates);
            size_t bytes = 0;
            for (int r = 0; r < PQntuples(res.get()); ++r)
                for (int f = 0; f < PQnfields(res.get()); ++f)
                    bytes += size_t(PQgetlength(res.get(), r, f));
            if (bytes == 0)
                std::puts("no rows");
        }
        raw.push_back(ms(t));
        ds.close();
        t.restart();
        analysis.form().Button1->click();
        ours.push_back(ms(t));
    }
    std::printf("1. delivery analysis over a year: %d rows\n", ds.recordCount());
    std::printf("   raw libpq %.0f ms, result set open %.0f ms: ratio %.2f; %.0f bytes per row in memory\n",
                median(raw), median(ours), median(ours) / median(raw),
                double(ds.table().memoryBytes()) / ds.recordCount());
}

// 3. CSV from memory vs psql \copy of the same query.
void csvBesidePsql(const ResultSet &ds, const QDate &from, const QDate &to)
{
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    writeCsv(ds, dir.filePath(QStringLiteral("ours.csv")));
    const double csvOurs = ms(t);
    const ConnectionSettings s = benchServer();
    QProcess psql;
    psql.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSFILE"), s.passfile);
        return env;
    }());
    t.restart();
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=tez sslmode=require").arg(s.port).arg(s.database),
                QStringLiteral("-c"),
                QStringLiteral("\\copy (%1) to '%2' csv header")
                    .arg(withDates(ds.sql(), from, to).simplified(), dir.filePath(QStringLiteral("psql.csv")))});
    psql.waitForFinished(600000);
    const double csvPsql = ms(t);
    std::printf("3. CSV export of %d rows: ours %.0f ms from memory, psql \\copy %.0f ms: ratio %.2f%s\n",
                ds.recordCount(), csvOurs, csvPsql, csvOurs / csvPsql,
                psql.exitCode() == 0 ? "" : " (psql failed)");
}

// The key of a goods-out note of yesterday's: a date and two texts.
QVariantList someGoodsOutNote(const TdmCon &dm)
{
    const PgResultHandle someDoc = dm.conTez.exec(QStringLiteral(
        "select data_doc::text, tip_doc, nr_doc from doc where data_doc = current_date - 1 and tip_doc = 'AVZ_C' limit 1"));
    return {QDate::fromString(QString::fromUtf8(PQgetvalue(someDoc.get(), 0, 0)), Qt::ISODate),
            QString::fromUtf8(PQgetvalue(someDoc.get(), 0, 1)), QString::fromUtf8(PQgetvalue(someDoc.get(), 0, 2))};
}

std::vector<PgParam> keyParams(const QVariantList &key)
{
    return {pgParam(FieldKind::Date, key[0]), pgParam(FieldKind::Text, key[1]), pgParam(FieldKind::Text, key[2])};
}

// 4. Server time of the document list (default window): the program's text
// five times, median, then the given text three times (after it, since its
// reads of whole tables push the program's pages out of the caches, which
// nothing the program runs does); then the scan viewer's two queries on some
// document, whose key is returned with the sum of their times.
std::pair<QVariantList, double> serverTimes(const TdmCon &dm, const QDate &to)
{
    const auto docListMs = [&](const QString &sql) {
        const TranslatedSql t = translateNamedParameters(sql);
        std::vector<PgParam> params;
        for (const QString &name : t.names)
            params.push_back(name == QLatin1String("pDataIncep") ? pgParam(FieldKind::Date, to.addDays(-3))
                                                                 : pgParam(FieldKind::Text, QStringLiteral("PL1")));
        return executionMs(dm.conTez, t.sql, params);
    };
    std::vector<double> given, rewrite;
    for (int round = 0; round < 5; ++round)
        rewrite.push_back(docListMs(QString::fromUtf8(documentListSql)));
    for (int round = 0; round < 3; ++round)
        given.push_back(docListMs(QString::fromUtf8(givenDocumentListSql)));
    const QVariantList document = someGoodsOutNote(dm);
    const std::vector<PgParam> key = keyParams(document);
    const double articles = executionMs(dm.conTez, translateNamedParameters(QString::fromUtf8(articleCoverageSql)).sql, key);
    const double scans = executionMs(dm.conTez, translateNamedParameters(QString::fromUtf8(documentScansSql)).sql, key);
    std::printf("4. server time: document list (3 days) given text %.1f ms, program's %.1f ms; "
                "scan viewer articles %.1f ms, scans %.1f ms\n",
                median(given), median(rewrite), articles, scans);
    return {document, articles + scans};
}

// 5. A grid over the rows: first paint, then the end.
void gridPaint(TwWmsXqAnalizaLivrari &analysis)
{
    analysis.resize(1208, 518);
    QElapsedTimer t;
    t.start();
    analysis.show();
    analysis.grab();
    const double firstPaint = ms(t);
    t.restart();
    analysis.form().Grid1->scrollToBottom();
    analysis.grab();
    const double toEnd = ms(t);
    std::printf("5. grid of %d rows: first paint %.0f ms, scroll to the end %.0f ms\n",
                analysis.dsAnalizaLivrari.recordCount(), firstPaint, toEnd);
}

// 6. The scan viewer following its document: one idle poll (the probe of its
// scans, lines and barcodes finds nothing new) beside a full refresh of both lists.
void scanViewerPoll(QApplication &app, TdmCon &dm, TwVeziScanari &viewer, const QVariantList &document,
                    double refreshServerMs)
{
    const std::vector<PgParam> key = keyParams(document);
    ResultSet probe(&dm.conTez, QString::fromUtf8(scanProbeSql));
    const char *keyNames[] = {"pdata_doc", "ptip_doc", "pnr_doc"};
    for (ResultSet *ds : {&probe, &viewer.dsDocPozMarfaTM})
        for (int i = 0; i < 3; ++i)
            ds->setParam(QLatin1String(keyNames[i]), document[i]);
    const char *articleKey[] = {"pdatadoc", "ptipdoc", "pnrdoc"};
    for (int i = 0; i < 3; ++i)
        viewer.dsScanareStocDoc.setParam(QLatin1String(articleKey[i]), viewer.dsDocPozMarfaTM.param(QLatin1String(keyNames[i])));
    viewer.dsScanareStocDoc.open();
    viewer.dsDocPozMarfaTM.open();
    std::vector<double> probeServer, pollUi, fullRefresh;
    QVariantList seen;
    bool changed = false;
    for (int round = 0; round < 21; ++round) {
        probeServer.push_back(executionMs(dm.conTez, translateNamedParameters(probe.sql()).sql, key));
        // On the UI thread: starting the read, then taking its row and comparing it.
        QEventLoop loop;
        double ui = 0;
        std::unique_ptr<ResultSet::QuietRead> read;
        QElapsedTimer started;
        started.start();
        read = probe.startQuietRead(&app, [&] {
            QElapsedTimer handled;
            handled.start();
            const Table row = read->take();
            QVariantList now;
            for (int c = 0; c < row.columnCount(); ++c)
                now << row.column(c).value(0);
            changed = std::exchange(seen, now) != now;
            ui += ms(handled);
            loop.quit();
        });
        ui += ms(started);
        loop.exec();
        pollUi.push_back(ui);
        if (round > 0 && changed)
            throw Error(QStringLiteral("the probe changed while nothing was scanning"));
        QElapsedTimer t;
        t.start();
        viewer.dsScanareStocDoc.refresh();
        viewer.dsDocPozMarfaTM.refresh();
        fullRefresh.push_back(ms(t));
    }
    std::printf("6. scan viewer, idle poll: server %.2f ms, UI thread %.3f ms (medians of 21); "
                "full refresh of both lists: server %.1f ms, %.1f ms waited\n",
                median(probeServer), median(pollUi), refreshServerMs, median(fullRefresh));
}

// 7. The lines follow the current document in the background: with their
// reads held on the server, each move only cancels the older read and starts
// the newer one.
void movesWithTheLinesHeld(TdmCon &dm, const QDate &to)
{
    ResultSet docs(&dm.conTez, QString::fromUtf8(documentListSql), documentListFields());
    docs.declareParam(QStringLiteral("pDataIncep"), FieldKind::Date);
    docs.declareParam(QStringLiteral("pEuPL"), FieldKind::Text);
    docs.setParam(QStringLiteral("pDataIncep"), to.addDays(-3));
    docs.setParam(QStringLiteral("pEuPL"), QStringLiteral("PL1"));
    ResultSet lines(&dm.conTez, QString::fromUtf8(documentLinesSql), documentLinesFields());
    lines.setMaster(&docs, documentKeyNames());
    docs.open();
    lines.open();
    QTableView linesGrid;
    GridLink linesLink(&linesGrid, &lines, {{"scv", {}, 35}, {"articol", {}, 600}, {"cant", {}, 80}});
    const PgConnHandle locker = dm.conTez.connect();
    Connection::exec(locker.get(), "begin", {});
    Connection::exec(locker.get(), "lock table doc_poz in access exclusive mode", {});
    std::vector<double> moves;
    GapMeter gaps; // from the end of one move to the next, beyond the timer's interval
    QTimer mover;
    QEventLoop moving;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        if (!moves.empty())
            gaps.turn(mover.interval());
        QElapsedTimer move;
        move.start();
        docs.moveTo((docs.recNo() + 1) % docs.recordCount());
        moves.push_back(ms(move));
        if (moves.size() == 100)
            moving.quit();
        gaps.restart();
    });
    mover.start(20);
    moving.exec();
    mover.stop();
    Connection::exec(locker.get(), "commit", {});
    QElapsedTimer settling;
    settling.start();
    while (lines.rowsState() == ResultSet::Rows::Reading && settling.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("7. 100 moves along %d documents with the lines held by a lock: UI thread per move median %.2f ms, "
                "worst %.2f ms; largest event-loop gap %.1f ms (aim <= 25 ms; %s); the last document's %d lines "
                "in %.0f ms after the lock went\n",
                docs.recordCount(), median(moves), *std::max_element(moves.begin(), moves.end()), gaps.largest().ms,
                gaps.said().c_str(), lines.recordCount(), ms(settling));
}

} // namespace

int main(int argc, char **argv)
{
    const BenchApplication app(argc, argv);
    try {
        Services services;
        Settings settings = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
        settings.conTez = benchServer();
        TdmCon dm(settings, QStringLiteral("wWmsXQ"));
        TwWmsXqAnalizaLivrari analysis(dm, services);
        const QDate to = QDate::currentDate(), from = to.addYears(-1);
        analysis.form().DateEditDataIncep->setDate(from);
        analysis.form().DateEditDataSf->setDate(to);

        openBesideLibpq(dm, analysis, from, to);
        csvBesidePsql(analysis.dsAnalizaLivrari, from, to);
        const auto [document, refreshServerMs] = serverTimes(dm, to);
        gridPaint(analysis);
        TwVeziScanari viewer(dm, settings);
        scanViewerPoll(*qApp, dm, viewer, document, refreshServerMs);
        movesWithTheLinesHeld(dm, to);
    } catch (const Error &e) {
        std::fprintf(stderr, "app_bench: %s\n", e.what());
        return 1;
    }
}
