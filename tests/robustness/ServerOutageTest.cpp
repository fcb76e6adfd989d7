/*
 * Runs windows and result sets against a PostgreSQL cluster that each test starts, stops and
 * restarts itself, to check what a user sees when the server goes away and comes back. OwnServer
 * picks a port and drives the repository's pg script; companyWithTwoInventories creates a company
 * database from a template and fills it, and outageSettings points conTez at that database. The
 * tests check that rows already read survive a failed search, that a pooled idle link killed by a
 * restart is replaced without a box, that a read cut off midway keeps the previous rows and
 * position, and that background line reads and the scan viewer report a lost link without an error
 * box and follow again once the server is back.
 */
#include "config/Settings.h"
#include "data/table/Error.h"
#include "app/Program.h"
#include "documents/u_wDocumenteWMS.h"
#include "scans/u_wVeziScanari.h"
#include "tools/u_mFilterDs.h"
#include "ui_u_mFilterDs.h"
#include "ui_u_wVeziScanari.h"
#include "support/Readable.h"
#include "support/EventProbe.h"
#include "login/u_dmCon.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui_u_wDocumenteWMS.h"

#include <QProcess>
#include <libpq-fe.h>
#include <QTcpServer>
#include <QApplication>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wms;

namespace {

// A cluster of this test's own, so that stopping it disturbs no other test.
class OwnServer {
public:
    // Listening without a port lets the system choose a free one; closing the probe frees it
    // before the cluster is started on it.
    OwnServer()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port_ = probe.serverPort();
        probe.close();
        start();
    }
    // Runs whether or not the test left the cluster stopped, and its result is not checked; the
    // body runs before dir_ is destroyed, so the cluster stops before its directory is removed.
    ~OwnServer() { run({QStringLiteral("stop"), dir_.path()}); }

    // A fatal assertion inside this helper returns only from the helper, so the calling test
    // carries on with the failure recorded.
    void start() { ASSERT_TRUE(run({QStringLiteral("start"), dir_.path(), QString::number(port_)})); }
    void stop() { ASSERT_TRUE(run({QStringLiteral("stop"), dir_.path()})); }

    // Starts from the shared test server's settings and changes only the port and the passfile,
    // which is looked for in this cluster's directory.
    ConnectionSettings settings(const QString &db) const
    {
        ConnectionSettings s = testServer(db);
        s.port = port_;
        s.passfile = dir_.filePath(QStringLiteral("passfile"));
        return s;
    }

private:
    bool run(const QStringList &args)
    {
        QProcess pg;
        pg.start(QStringLiteral(WMSXQ_TESTS_DIR "/../scripts/pg"), args);
        // A run that outlasts two minutes counts as failed, the same as a non-zero exit.
        return pg.waitForFinished(120000) && pg.exitCode() == 0;
    }

    QTemporaryDir dir_;
    int port_ = 0;
};

// A company on the server with work point PL1 and two inventories of 10 May 2024.
Connection companyWithTwoInventories(const OwnServer &server)
{
    // The administrative connection creates the database; the company database then starts as a
    // copy of tez_template.
    Connection admin(server.settings(QStringLiteral("postgres")));
    admin.exec(QStringLiteral("create database outage template tez_template"));
    Connection company(server.settings(QStringLiteral("outage")));
    // Store M1 belongs to work point PL1, which the tests select before searching.
    company.exec(QStringLiteral("insert into magazie values ('M1', 'PL1')"));
    company.exec(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) values "
                                "('2024-05-10', 'Inv', '1', 'M1'), ('2024-05-10', 'Inv', '2', 'M1')"));
    // The company connection is returned so tests can add rows behind the windows' backs.
    return company;
}

Settings outageSettings(const OwnServer &server)
{
    // A path with no file gives the default settings; only conTez is then pointed at this cluster.
    Settings settings = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
    settings.conTez = server.settings(QStringLiteral("outage"));
    return settings;
}

} // namespace

TEST(ServerOutage, WindowStaysUsableAndReconnectsWhenTheServerIsBack)
{
    OwnServer server;
    Connection company = companyWithTwoInventories(server);

    const Settings settings = outageSettings(server);
    TdmCon dm(settings, testApplicationKey());
    setWorkPoint(dm, QStringLiteral("PL1"));
    testServices().clear();
    TwDocumenteWMS browser(dm, testServices());
    // Searching from 1 May takes in both inventories of 10 May.
    browser.form().DateEdit1->setDate(QDate(2024, 5, 1));
    QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
    ASSERT_EQ(browser.dsDoc.recordCount(), 2);

    server.stop();
    QTest::mouseClick(browser.form().Button1, Qt::LeftButton); // "Cauta" with the server down
    ASSERT_EQ(testServices().errors.size(), 1);
    EXPECT_TRUE(testServices().errors[0].contains(QLatin1String("connection"))) << testServices().errors[0].toStdString();
    EXPECT_EQ(browser.dsDoc.recordCount(), 2); // the rows are still there
    EXPECT_EQ(browser.form().Grid1->model()->rowCount(), 2);
    QTest::mouseClick(browser.form().Button3, Qt::LeftButton); // a stamp that cannot land is undone
    EXPECT_EQ(testServices().errors.size(), 2);
    // The stamp is rolled back in the dataset: data_listare is null again and the dataset is back
    // in Browse.
    EXPECT_TRUE(browser.dsDoc.isNull(QStringLiteral("data_listare")));
    EXPECT_EQ(browser.dsDoc.state(), DataSet::State::Browse);

    // Once restarted, the same window searches and stamps with no new error; the new row of 11 May
    // makes three, and the database holds exactly one stamped document.
    server.start();
    company.exec(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) values ('2024-05-11', 'Inv', '3', 'M1')"));
    QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
    EXPECT_EQ(testServices().errors.size(), 2);
    EXPECT_EQ(browser.dsDoc.recordCount(), 3);
    QTest::mouseClick(browser.form().Button3, Qt::LeftButton);
    EXPECT_EQ(testServices().errors.size(), 2);
    EXPECT_EQ(QString::fromUtf8(PQgetvalue(company.exec(QStringLiteral("select count(*) from doc where data_listare is not null")).get(), 0, 0)),
              QStringLiteral("1"));
}

// A link kept idle across a restart of the server is found dead before use:
// the next search runs on a new one, with no error box.
TEST(ServerOutage, ARestartWhileALinkIsKeptGivesTheNextSearchANewOne)
{
    OwnServer server;
    Connection company = companyWithTwoInventories(server);
    const Settings settings = outageSettings(server);
    TdmCon dm(settings, testApplicationKey());
    setWorkPoint(dm, QStringLiteral("PL1"));
    testServices().clear();
    TwDocumenteWMS browser(dm, testServices());
    browser.form().DateEdit1->setDate(QDate(2024, 5, 1));
    QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
    ASSERT_EQ(browser.dsDoc.recordCount(), 2);
    // At least one idle pooled link is required, since that is the link the restart is meant to
    // kill.
    ASSERT_GE(dm.pool().idleCount(), 1);

    // Stopping and starting again leaves the pooled link pointing at a server process that no
    // longer exists.
    server.stop();
    server.start();
    company.exec(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) values ('2024-05-11', 'Inv', '3', 'M1')"));
    QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(browser.dsDoc.recordCount(), 3);
    // The current document's lines are read on the new link as well.
    EXPECT_EQ(browser.dsDocPoz.rowsState(), ResultSet::Rows::Shown);
}

TEST(ServerOutage, ServerStoppedInTheMiddleOfAReadLeavesThePreviousRows)
{
    OwnServer server;
    // The query needs no table, so the postgres database is enough.
    Settings settings = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
    settings.conTez = server.settings(QStringLiteral("postgres"));
    TdmCon dm(settings, testApplicationKey());
    // With :pause on, the server stops sending at row 150,000 for half a minute.
    ResultSet rs(&dm.conTez, QStringLiteral("select g, md5(g::text) as t from generate_series(1, 200000) g "
                                           "where g < 150000 or pg_sleep(case when :pause then 30 else 0 end) is not null"));
    rs.declareParam(QStringLiteral("pause"), FieldKind::Boolean);
    // Off at first, so the whole 200,000 rows arrive without a pause.
    rs.setParam(QStringLiteral("pause"), false);
    rs.open();
    // Positions count from zero: position 7 holds the row where g is 8.
    rs.moveTo(7);
    ASSERT_EQ(rs.recordCount(), 200000);

    rs.setParam(QStringLiteral("pause"), true);
    // True once a line of the progress window's label starts with a digit from 1 to 9, meaning
    // some rows have arrived; MultilineOption lets ^ match at the start of every line.
    const auto rowsShown = [] {
        const QProgressDialog *progress = visibleProgressWindow();
        static const QRegularExpression count(QStringLiteral("^[1-9]"), QRegularExpression::MultilineOption);
        return progress && count.match(progress->labelText()).hasMatch();
    };
    const auto stop = once(rowsShown, [&] { server.stop(); }); // some rows are in, the rest never come
    QString message;
    try {
        rs.refresh();
    } catch (const Error &e) {
        message = e.message();
    }
    // Either wording is accepted: the server's, when it ends the session, or libpq's, when the
    // socket closes.
    EXPECT_TRUE(message.contains(QLatin1String("terminating connection")) || message.contains(QLatin1String("closed the connection")))
        << message.toStdString();
    // The failed refresh leaves what was there before: 200,000 rows, position 7, g equal to 8.
    EXPECT_EQ(rs.recordCount(), 200000);
    EXPECT_EQ(rs.recNo(), 7);
    EXPECT_EQ(rs.value(QStringLiteral("g")).toInt(), 8);
}

TEST(ServerOutage, EveryWindowFollowsItsRowsAgainOnceTheServerIsBack)
{
    OwnServer server;
    Connection company = companyWithTwoInventories(server);
    // Document 1 gets one line and document 2 two; the single scan belongs to document 2.
    company.exec(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant) values "
                                "('2024-05-10', 'Inv', '1', 1, 'Apa', 1), ('2024-05-10', 'Inv', '2', 1, 'Lapte', 2), "
                                "('2024-05-10', 'Inv', '2', 2, 'Paine', 3)"));
    company.exec(QStringLiteral("insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
                                "values ('t1', '2024-05-10', 'Inv', '2', '111', 1, 'ana')"));

    const Settings settings = outageSettings(server);
    testServices().clear();
    Program program(settings, testServices(), testApplicationKey());
    actAsLoggedIn(program, QStringLiteral("PL1"));
    TwDocumenteWMS &browser = *program.wDocumenteWMS;
    TmFilterDs &filter = *program.mFilterDs;
    TwVeziScanari &viewer = *program.wVeziScanari;
    auto &form = browser.form();
    browser.show();
    form.DateEdit1->setDate(QDate(2024, 5, 1));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_EQ(browser.dsDoc.recordCount(), 2); // "2" first: numbers descend
    const auto click = [&](int row) {
        // Clicks the centre of column 2 in the given grid row; row 0 is "2" and row 1 is "1".
        const QRect cell = form.Grid1->visualRect(form.Grid1->model()->index(row, 2));
        QTest::mouseClick(form.Grid1->viewport(), Qt::LeftButton, {}, cell.center());
    };
    // The lines follow in the background: once they are in, or have failed.
    const auto lines = [&] {
        // Waits until the background read has left Reading; -1 stands for a closed dataset, so it
        // is told apart from an empty one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser.dsDocPoz.rowsState() != ResultSet::Rows::Reading; }, 10000));
        return browser.dsDocPoz.isOpen() ? browser.dsDocPoz.recordCount() : -1;
    };
    const auto errors = [] { return testServices().errors.size(); };
    // A failure counts only when the state is Failed and the grid's note gives the reason.
    const auto linesFailed = [&] {
        return browser.dsDocPoz.rowsState() == ResultSet::Rows::Failed
               && browser.LinkGridToDataSourceBindSourceDB32->rowsNote().startsWith(QLatin1String("Nu s-au putut citi: "));
    };

    server.stop();
    click(1); // its lines cannot come: no rows, the line says why, no box
    EXPECT_EQ(lines(), 0);
    EXPECT_TRUE(linesFailed()) << browser.LinkGridToDataSourceBindSourceDB32->rowsNote().toStdString();
    EXPECT_EQ(errors(), 0);
    // Row 1 was clicked, so "1" is now the current document.
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc")).toString(), QStringLiteral("1"));

    // Typing a filter moves the list back to "2", whose lines went when the
    // list moved away: they are read again, and cannot come either.
    QApplication::setActiveWindow(&browser);
    QTest::mouseClick(form.ButtonFilter, Qt::LeftButton);
    QApplication::setActiveWindow(&filter);
    QCoreApplication::processEvents();
    auto &f = filter.form();
    f.ComboBoxFilter->setCurrentIndex(f.ComboBoxFilter->findText(QStringLiteral("nr_doc")));
    QTest::keyClicks(f.EditFilter, QStringLiteral("2"));
    // Only document "2" passes the filter.
    EXPECT_EQ(browser.dsDoc.recordCount(), 1);
    EXPECT_EQ(lines(), 0);
    EXPECT_TRUE(linesFailed());
    EXPECT_EQ(errors(), 0);

    // The viewer is pointed at document 2 of 10 May, the one that has a scan.
    viewer.pDataDoc = QDate(2024, 5, 10);
    viewer.pTipDoc = QStringLiteral("Inv");
    viewer.pNrDoc = QStringLiteral("2");
    viewer.open(); // its reads fail, asked for: a box
    EXPECT_EQ(errors(), 1);
    viewer.reject();

    server.start();
    // No filter: "2" stays current, and its lines, which failed, are read again.
    QTest::keyClick(f.EditFilter, Qt::Key_Backspace);
    // Clearing the filter brings both documents back while keeping "2" current.
    EXPECT_EQ(browser.dsDoc.recordCount(), 2);
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc")).toString(), QStringLiteral("2"));
    EXPECT_EQ(lines(), 2);
    // Rows 0, 1, 0 hold documents 2, 1, 2, so the expected line counts go 2, 1, 2, and each time
    // the lines must belong to the current document.
    for (const auto &[row, count] : {std::pair{0, 2}, {1, 1}, {0, 2}}) {
        click(row);
        EXPECT_EQ(lines(), count) << row;
        EXPECT_EQ(browser.dsDocPoz.value(QStringLiteral("nr_doc")).toString(), browser.dsDoc.value(QStringLiteral("nr_doc")).toString());
    }
    viewer.open();
    EXPECT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 1);
    QTest::mouseClick(viewer.form().Button2, Qt::LeftButton);
    EXPECT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 1);
    viewer.reject();
    // The viewer's open while the server was down stays the only box.
    EXPECT_EQ(errors(), 1) << testServices().errors.join(QLatin1Char('|')).toStdString();
    filter.hide();
}

TEST(ServerOutage, TheScanViewerSaysTheLinkIsLostWithoutABoxAndFollowsAgainOnceBack)
{
    OwnServer server;
    Connection company = companyWithTwoInventories(server);
    company.exec(QStringLiteral("insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
                                "values ('t1', '2024-05-10', 'Inv', '2', '111', 1, 'ana')"));
    Settings settings = outageSettings(server);
    // A one-second refresh lets the 5-second waits catch both the loss and the recovery.
    settings.scans.refreshSeconds = 1;
    testServices().clear();
    Program program(settings, testServices(), testApplicationKey());
    actAsLoggedIn(program, QStringLiteral("PL1"));
    TwVeziScanari &viewer = *program.wVeziScanari;
    viewer.pDataDoc = QDate(2024, 5, 10);
    viewer.pTipDoc = QStringLiteral("Inv");
    viewer.pNrDoc = QStringLiteral("2");
    viewer.open();
    ASSERT_EQ(viewer.dsDocPozMarfaTM.recordCount(), 1);
    QLabel *status = viewer.form().LabelUrmarire;

    server.stop();
    // The label must report the lost link within 5 seconds, together with when the next try will
    // be made.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith(QLatin1String("Legatura cu serverul s-a pierdut")); }, 5000))
        << status->text().toStdString();
    EXPECT_TRUE(status->text().contains(QLatin1String("se reincearca la"))) << status->text().toStdString();
    EXPECT_EQ(unreadable(status), QString()) << "the longest line the viewer says, whole";
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();

    server.start();
    company.exec(QStringLiteral("insert into doc_poz_marfa_tm (id_tranz, data_doc, tip_doc, nr_doc, cod_bare, cant, emitent) "
                                "values ('t2', '2024-05-10', 'Inv', '2', '111', 1, 'ana')"));
    // The second scan, inserted after the restart, must appear without reopening the viewer, and
    // the label must then be empty.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.dsDocPozMarfaTM.recordCount() == 2; }, 5000));
    EXPECT_TRUE(status->text().isEmpty()) << status->text().toStdString();
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    viewer.reject();
}
