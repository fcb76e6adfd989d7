// The program on a long link: the company's server behind a forwarder that
// delays each direction by 20 ms (tests/support/slow_link.py), which also
// counts the round trips. Each figure is taken with links kept (the built-in
// idle time) and with a link per statement (an idle time of 0), beside libpq
// running the same statements on links already open:
//   a login (cold: no link kept yet), "Cauta" (the list and the current
//   document's lines), the lines of a document moved to, and a scan viewer's
//   Refresh (its articles and their service lines).
// Needs scripts/bench (WMSXQ_TEST_PORT, WMSXQ_TEST_PASSFILE, WMSXQ_BENCH_DB).
#include "BenchApplication.h"
#include "BenchServer.h"
#include "config/Settings.h"
#include "data/pg/SqlParams.h"
#include "data/table/Error.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/Login.h"
#include "login/u_dmCon.h"
#include "scans/u_wVeziScanari.h"
#include "support/SlowLink.h"
#include "ui/Services.h"
#include "ui_u_wDocumenteWMS.h"
#include "ui_u_wVeziScanari.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>

using namespace wms;

namespace {

constexpr int oneWayMs = 20;
const QString company = QStringLiteral("BENCH"), user = QStringLiteral("bench"), password = QStringLiteral("bench");

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

struct Figure {
    double ms = 0;
    int roundTrips = 0;
};

// The median time of a few runs of what, and the round trips of the median run.
Figure measure(SlowLink &link, int runs, const std::function<void()> &before, const std::function<void()> &what)
{
    std::vector<Figure> all;
    for (int i = 0; i < runs; ++i) {
        before();
        const SlowLink::Counts start = link.counts();
        QElapsedTimer t;
        t.start();
        what();
        const double took = ms(t);
        all.push_back({took, link.counts().roundTrips - start.roundTrips});
    }
    std::sort(all.begin(), all.end(), [](const Figure &a, const Figure &b) { return a.ms < b.ms; });
    return all[all.size() / 2];
}

QString shown(const Figure &f) { return QStringLiteral("%1 ms (%2 rt)").arg(f.ms, 0, 'f', 0).arg(f.roundTrips); }

// A result set's statement run by libpq itself on an open link, with the values its parameters hold.
void execLikeLibpq(pg_conn *conn, const ResultSet &rs)
{
    const TranslatedSql t = translateNamedParameters(rs.sql());
    std::vector<PgParam> params;
    for (const QString &name : t.names) {
        const QVariant v = rs.param(name);
        params.push_back(pgParam(v.typeId() == QMetaType::QDate ? FieldKind::Date : FieldKind::Text, v));
    }
    Connection::exec(conn, t.sql.toUtf8(), params);
}

double serverMs(pg_conn *conn, const ResultSet &rs)
{
    const TranslatedSql t = translateNamedParameters(QStringLiteral("explain analyze ") + rs.sql());
    std::vector<PgParam> params;
    for (const QString &name : t.names) {
        const QVariant v = rs.param(name);
        params.push_back(pgParam(v.typeId() == QMetaType::QDate ? FieldKind::Date : FieldKind::Text, v));
    }
    const PgResultHandle res = Connection::exec(conn, t.sql.toUtf8(), params);
    for (int i = 0; i < PQntuples(res.get()); ++i) {
        const QString line = QString::fromUtf8(PQgetvalue(res.get(), i, 0));
        if (line.startsWith(QLatin1String("Execution Time:")))
            return line.section(QLatin1Char(' '), 2, 2).toDouble();
    }
    return -1;
}

// The bench company in the registry, reached through the link, with a user
// who may log in to this application.
void registerCompany(const SlowLink &link)
{
    Connection registry(benchServer(QStringLiteral("tez_mob")));
    registry.exec(QStringLiteral("insert into m_firma (nume_firma, ip, port, db_name, activ) values ('%1', '127.0.0.1', %2, '%3', true) "
                                 "on conflict (nume_firma) do update set port = excluded.port, db_name = excluded.db_name")
                      .arg(company)
                      .arg(link.port())
                      .arg(benchServer().database));
    Connection bench(benchServer());
    bench.exec(QStringLiteral("insert into emitent (emitent, operator_parola, eu_punct_lucru) select '%1', '%2', 'PL1' "
                              "where not exists (select 1 from emitent where emitent = '%1')")
                   .arg(user, password));
    bench.exec(QStringLiteral("insert into aplicatie_mob (aplicatie_mob, activ) select 'wWmsXQ', true "
                              "where not exists (select 1 from aplicatie_mob where aplicatie_mob = 'wWmsXQ')"));
    bench.exec(QStringLiteral("insert into eu (eu, jas_ip) select 'Bench', '' where not exists (select 1 from eu)"));
}

struct Figures {
    Figure login, search, lines, refresh;
};

// The four figures with the program's own windows, at the given idle time.
Figures programFigures(SlowLink &link, int idleSeconds, Services &services)
{
    Settings settings = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
    settings.conTezMob = link.through(benchServer(QStringLiteral("tez_mob")));
    settings.conTez.passfile = link.passfile();
    settings.idleSeconds = idleSeconds;
    settings.scans.follow = false; // no probe in the background to count
    Figures f;
    std::unique_ptr<TdmCon> dm;
    f.login = measure(
        link, 5, [&] { dm = std::make_unique<TdmCon>(settings, QStringLiteral("wWmsXQ")); },
        [&] { Login(*dm, QStringLiteral("wWmsXQ")).logIn(company, user, password); });

    TwDocumenteWMS browser(*dm, services);
    browser.form().DateEdit1->setDate(QDate::currentDate().addDays(-3));
    browser.form().Button1->click();
    f.search = measure(link, 5, [] {}, [&] { browser.form().Button1->click(); });

    const auto linesIn = [&] {
        while (browser.dsDocPoz.rowsState() == ResultSet::Rows::Reading)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    f.lines = measure(
        link, 11, [] {},
        [&] {
            browser.dsDoc.moveTo((browser.dsDoc.recNo() + 1) % browser.dsDoc.recordCount());
            linesIn();
        });

    TwVeziScanari viewer(*dm, settings);
    viewer.showFor({browser.dsDoc.value(QStringLiteral("data_doc")).toDate(),
                    browser.dsDoc.value(QStringLiteral("tip_doc")).toString(),
                    browser.dsDoc.value(QStringLiteral("nr_doc")).toString()});
    f.refresh = measure(link, 5, [] {}, [&] { viewer.form().Button1->click(); });
    viewer.hide();
    return f;
}

// The same statements by libpq, on links already open or on a new link each,
// as the program did before: those of a login, a search and a scan viewer's Refresh.
// A link each to the registry and the company, open already.
struct OpenLinks {
    PgConnHandle registry, company;
};

Figures libpqFigures(SlowLink &link, const OpenLinks *open, TdmCon &dm, const Login &login,
                     const TwDocumenteWMS &browser, const TwVeziScanari &viewer)
{
    const bool openLinks = open != nullptr;
    pg_conn *const registryLink = openLinks ? open->registry.get() : nullptr;
    pg_conn *const companyLink = openLinks ? open->company.get() : nullptr;
    const auto exec = [&](const Connection &c, pg_conn *open, const ResultSet &rs) {
        if (openLinks)
            return execLikeLibpq(open, rs);
        const PgConnHandle fresh = c.connect();
        execLikeLibpq(fresh.get(), rs);
    };
    Figures f;
    f.login = measure(link, 5, [] {}, [&] {
        exec(dm.conTezMob, registryLink, login.dsTezMobil);
        for (const ResultSet *rs : {&dm.dsEmitent, &dm.dsAplicatieMob, &dm.dsAplicatieMobEmitent, &dm.dsEu})
            exec(dm.conTez, companyLink, *rs);
        const PgConnHandle fresh = openLinks ? nullptr : dm.conTez.connect();
        Connection::exec(openLinks ? companyLink : fresh.get(),
                         "insert into super_login_log_apl (utiliz, aplic, actiune) values ('bench', 'bench', 'in')", {});
    });
    f.search = measure(link, 5, [] {}, [&] {
        exec(dm.conTez, companyLink, browser.dsDoc);
        exec(dm.conTez, companyLink, browser.dsDocPoz);
    });
    f.lines = measure(link, 11, [] {}, [&] { exec(dm.conTez, companyLink, browser.dsDocPoz); });
    f.refresh = measure(link, 5, [] {}, [&] {
        exec(dm.conTez, companyLink, viewer.dsScanareStocDoc);
        exec(dm.conTez, companyLink, viewer.dsServiceLines);
    });
    return f;
}

struct Columns {
    Figures kept, perStatement, libpqOpen, libpqNew;
};

void print(const Columns &c, double searchServer, double linesServer)
{
    const int rtt = 2 * oneWayMs;
    std::printf("long link: %d ms each way (%d ms round trip), through tests/support/slow_link.py; medians; "
                "rt: round trips counted by the forwarder (a connection's handshake, and each answer to what "
                "the client sent)\n",
                oneWayMs, rtt);
    std::printf("  %-42s %-16s %-16s %-16s %-16s\n", "", "links kept", "link/statement", "libpq, open", "libpq, new each");
    const auto row = [&](const char *what, Figure Figures::*which, const QString &note) {
        std::printf("  %-42s %-16s %-16s %-16s %-16s %s\n", what, qPrintable(shown(c.kept.*which)),
                    qPrintable(shown(c.perStatement.*which)), qPrintable(shown(c.libpqOpen.*which)),
                    qPrintable(shown(c.libpqNew.*which)), qPrintable(note));
    };
    row("login (registry + company, cold)", &Figures::login, QStringLiteral("(aim <= 12 rt)"));
    row("Cauta (list and lines)", &Figures::search, QStringLiteral("(server %1 ms)").arg(searchServer, 0, 'f', 1));
    row("lines of a document moved to", &Figures::lines,
        QStringLiteral("(server %1 ms; aim <= 2 rt + server = %2 ms)").arg(linesServer, 0, 'f', 1).arg(2 * rtt + linesServer, 0, 'f', 0));
    row("scan viewer Refresh (articles, services)", &Figures::refresh, QString());
}

} // namespace

int main(int argc, char **argv)
{
    const BenchApplication app(argc, argv);
    try {
        SlowLink link(benchServer().port, benchServer().passfile, oneWayMs);
        registerCompany(link);
        Services services;
        Columns columns;
        columns.kept = programFigures(link, 30, services);
        columns.perStatement = programFigures(link, 0, services);

        // The statements, with every parameter set as a login, a search and
        // a scan viewer set them.
        Settings settings = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
        settings.conTezMob = link.through(benchServer(QStringLiteral("tez_mob")));
        settings.conTez.passfile = link.passfile();
        settings.scans.follow = false;
        TdmCon dm(settings, QStringLiteral("wWmsXQ"));
        Login login(dm, QStringLiteral("wWmsXQ"));
        login.logIn(company, user, password);
        TwDocumenteWMS browser(dm, services);
        browser.form().DateEdit1->setDate(QDate::currentDate().addDays(-3));
        browser.form().Button1->click();
        TwVeziScanari viewer(dm, settings);
        viewer.showFor({browser.dsDoc.value(QStringLiteral("data_doc")).toDate(),
                        browser.dsDoc.value(QStringLiteral("tip_doc")).toString(),
                        browser.dsDoc.value(QStringLiteral("nr_doc")).toString()});
        viewer.hide();
        const OpenLinks open{dm.conTezMob.connect(), dm.conTez.connect()};
        columns.libpqOpen = libpqFigures(link, &open, dm, login, browser, viewer);
        columns.libpqNew = libpqFigures(link, nullptr, dm, login, browser, viewer);
        // And the server's own time.
        const PgConnHandle direct = Connection(benchServer()).connect();
        const double linesServer = serverMs(direct.get(), browser.dsDocPoz);
        const double searchServer = serverMs(direct.get(), browser.dsDoc) + linesServer;
        print(columns, searchServer, linesServer);
    } catch (const Error &e) {
        std::fprintf(stderr, "link_bench: %s\n", e.what());
        return 1;
    }
}
