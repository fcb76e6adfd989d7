/*
 * Runs every statement the program can send against two scratch databases, a company and a
 * registry, built from the contract schema only. Each statement is a named lambda in one table,
 * and all of them run even when some fail. Their failures are collected and reported together in
 * one expectation. The statements share state and must run in order: the document search fills
 * dsDoc for the lines and the listing-date stamp, and the login writes the audit row that the next
 * statement's count depends on. The test fixes the clock and moves the working folder to a
 * temporary one, then restores both at the end.
 */
#include "app/Program.h"
#include "config/Settings.h"
#include "data/table/Error.h"
#include "documents/u_mProcList.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/Login.h"
#include "login/u_dmCon.h"
#include "scans/ScanWatch.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui_u_wDocumenteWMS.h"
#include "ui_u_wWmsXqAnalizaLivrari.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace wms;

// Every statement the program can send, run through the program's own
// objects on databases made from db/contract/ alone: the columns the company's
// database is known to have. db/company.sql holds more, and a statement that
// strays beyond the contract passes there and fails on a real database.

namespace {

// The goods-out note that the document, picking-list and scan-viewer statements all look up;
// contract_rows.sql has to hold it.
const DocumentKey goodsOut{QDate(2024, 5, 10), QStringLiteral("AVZ_C"), QStringLiteral("1")};
// The listing-date stamp writes this time, which the check below looks for as '2024-05-13 09:30'.
const QDateTime now(QDate(2024, 5, 13), QTime(9, 30)); // the browser searches from 10 May, the analysis from 1 May

// This throws Error instead of failing an expectation, so that the loop can record the failure
// under the statement's name.
void requireRows(const DataSet &ds, int atLeast = 1)
{
    if (ds.recordCount() < atLeast)
        throw Error(QStringLiteral("%1 rows, at least %2 expected").arg(ds.recordCount()).arg(atLeast));
}

// A click on a window's button; the error its handler shows in a box is the
// statement's failure.
void click(QAbstractButton *button)
{
    // The list is cleared first so that only the errors shown by this click count against it.
    testServices().errors.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    if (!testServices().errors.isEmpty())
        throw Error(testServices().errors.join(QLatin1String("; ")));
}

// Walks the rows with moveTo and leaves the match as the current record. The document lines and
// the listing-date button work on that record. When there is no match, the last row is left
// current and the function returns false.
bool locate(DataSet &ds, const DocumentKey &key)
{
    for (int row = 0; row < ds.recordCount(); ++row) {
        ds.moveTo(row);
        if (ds.value(QStringLiteral("data_doc")).toDate() == key.data_doc
            && ds.value(QStringLiteral("tip_doc")).toString() == key.tip_doc
            && ds.value(QStringLiteral("nr_doc")).toString() == key.nr_doc)
            return true;
    }
    return false;
}

} // namespace

TEST(ContractSchema, EveryStatementRunsOnTheContractAlone)
{
    testServices().startAt(now); // before the windows take their dates from it
    const QString startFolder = QDir::currentPath();
    // The folder is made current only for this test; startFolder is restored once all statements
    // have run.
    QTemporaryDir workDir; // the picking list is written to the working folder
    ASSERT_TRUE(QDir::setCurrent(workDir.path()));
    ScratchDatabase company(ScratchDatabase::Schema{repositoryFile(QStringLiteral("db/contract/company.sql"))},
                            testFile(QStringLiteral("contract/contract_rows.sql")));
    ScratchDatabase registry(ScratchDatabase::Schema{repositoryFile(QStringLiteral("db/contract/registry.sql"))});
    // Registers the company under 'CONTRACT' with the scratch server's port and database name, so
    // that the registry lookup in the login finds it.
    registry.exec(QStringLiteral("insert into m_firma values ('CONTRACT', '127.0.0.1', %1, '%2', true)")
                      .arg(company.settings().port)
                      .arg(company.name()));

    Settings settings = companySettings(company);
    // The registry database takes the conTezMob connection, and companySettings supplies the
    // company connection.
    settings.conTezMob = registry.settings();
    Program program(settings, testServices(), testApplicationKey());
    actAsLoggedIn(program, QStringLiteral("PL1")); // so that the windows' rows do not hang on the login's
    TdmCon &dm = *program.dmCon;
    // A separate Login object over the program's own data module, so its result sets and logIn can
    // be run directly.
    Login login(dm, testApplicationKey());
    TwDocumenteWMS &browser = *program.wDocumenteWMS;
    TwVeziScanari &viewer = *program.wVeziScanari;
    TwWmsXqAnalizaLivrari &analysis = *program.wWmsXqAnalizaLivrari;

    // Runs the SQL on the company database and reads its value as an integer, here a row count.
    auto count = [&](const QString &sql) { return company.exec(sql).toInt(); };
    // A login result set opened with the parameters the login gives it.
    auto openClosed = [](ResultSet &ds, const std::vector<std::pair<const char *, QString>> &params) {
        // The set is closed first so that the parameters take effect on a fresh open, and closed
        // afterwards so that later statements reopen it. When no row comes back, requireRows
        // throws before the second close and the set stays open.
        ds.close();
        for (const auto &[name, value] : params)
            ds.setParam(QLatin1String(name), value);
        ds.open();
        requireRows(ds);
        ds.close();
    };
    const QString user = QStringLiteral("ana"), key = testApplicationKey();

    struct Statement {
        const char *name;
        std::function<void()> run;
    };
    const Statement statements[] = {
        {"login: registry lookup (Login::dsTezMobil)",
         [&] { openClosed(login.dsTezMobil, {{"pNumeFirma", QStringLiteral("CONTRACT")}}); }},
        {"login: user (TdmCon::dsEmitent)",
         [&] { openClosed(dm.dsEmitent, {{"pEmitent", user}, {"pP", QStringLiteral("ana123")}}); }},
        {"login: application (TdmCon::dsAplicatieMob)",
         [&] { openClosed(dm.dsAplicatieMob, {{"pAplicatieMob", key}}); }},
        {"login: application role (TdmCon::dsAplicatieMobEmitent)",
         [&] { openClosed(dm.dsAplicatieMobEmitent, {{"pAplicatieMob", key}, {"pEmitent", user}}); }},
        {"login: own company (TdmCon::dsEu)", [&] { openClosed(dm.dsEu, {}); }},
        {"login end to end with its audit insert (Login::logIn)",
         [&] {
             // Exactly one 'in' audit row for ana is expected. This holds only because this is the
             // first login in the run.
             login.logIn(QStringLiteral("CONTRACT"), user, QStringLiteral("ana123"));
             if (count(QStringLiteral("select count(*) from super_login_log_apl where utiliz = 'ana' and actiune = 'in'")) != 1)
                 throw Error(QStringLiteral("no audit row"));
         }},
        {"audit log result set: open, append and post (TdmCon::dsSuperLoginLogApl, ResultSet::writeInsert)",
         [&] {
             // Append, setValue and post go through ResultSet::writeInsert. The 'test' action is
             // unique, so the count below isolates this insert.
             ResultSet &log = dm.dsSuperLoginLogApl;
             log.open();
             log.append();
             log.setValue(QStringLiteral("utiliz"), user);
             log.setValue(QStringLiteral("aplic"), key);
             log.setValue(QStringLiteral("actiune"), QStringLiteral("test"));
             log.post();
             if (count(QStringLiteral("select count(*) from super_login_log_apl where actiune = 'test'")) != 1)
                 throw Error(QStringLiteral("no row inserted"));
         }},
        {"document list (TwDocumenteWMS::dsDoc, \"Cauta\")",
         [&] {
             // Button1 is the search. A failed query shows up as a box error, which click turns
             // into a thrown Error.
             click(browser.form().Button1);
             requireRows(browser.dsDoc, 2);
         }},
        {"document lines (TwDocumenteWMS::dsDocPoz)",
         [&] {
             if (!browser.dsDocPoz.isOpen()) // the list failed: its lines still run, for no document
                 browser.dsDocPoz.open();
             if (!locate(browser.dsDoc, goodsOut))
                 throw Error(QStringLiteral("goods-out note AVZ_C 1 not listed, so its lines were not read"));
             requireRows(browser.dsDocPoz, 2);
         }},
        {"listing-date update (TwDocumenteWMS::dsDoc, \"Pune dataListare\": ResultSet::writeUpdate on doc)",
         [&] {
             // Making the note the current record matters because Button3 stamps the current
             // record. The two counts check that one row got this clock time and that the only
             // stamped row with number '1' is this note.
             if (!locate(browser.dsDoc, goodsOut))
                 throw Error(QStringLiteral("goods-out note AVZ_C 1 not listed, so it could not be stamped"));
             click(browser.form().Button3);
             if (count(QStringLiteral("select count(*) from doc where data_listare = '2024-05-13 09:30'")) != 1
                 || count(QStringLiteral("select count(*) from doc where data_listare is not null and nr_doc = '1'")) != 1)
                 throw Error(QStringLiteral("the note's listing date was not written"));
         }},
        {"picking list (TmProcList::printDocWMS_HTML)",
         [&] {
             // A false result means the note had no stockable line to print. The page file is then
             // looked for in the temporary working folder.
             if (!program.mProcList->printDocWMS_HTML(goodsOut.data_doc, goodsOut.tip_doc, goodsOut.nr_doc))
                 throw Error(QStringLiteral("no stockable line printed"));
             if (!QFile::exists(TmProcList::pageFileName))
                 throw Error(QStringLiteral("no page written"));
         }},
        {"scan viewer articles (TwVeziScanari::dsScanareStocDoc, o_q_scanare_stoc_doc)",
         [&] {
             ResultSet &ds = viewer.dsScanareStocDoc;
             ds.setParam(QStringLiteral("pdatadoc"), goodsOut.data_doc);
             ds.setParam(QStringLiteral("ptipdoc"), goodsOut.tip_doc);
             ds.setParam(QStringLiteral("pnrdoc"), goodsOut.nr_doc);
             ds.open();
             requireRows(ds, 3); // Lapte, Transport and the barcode no article carries
         }},
        {"scan viewer service lines (TwVeziScanari::dsServiceLines)",
         [&] {
             ResultSet &ds = viewer.dsServiceLines;
             ds.setParam(QStringLiteral("pdatadoc"), goodsOut.data_doc);
             ds.setParam(QStringLiteral("ptipdoc"), goodsOut.tip_doc);
             ds.setParam(QStringLiteral("pnrdoc"), goodsOut.nr_doc);
             ds.open();
             requireRows(ds); // Transport
             // Exactly one row is expected, and it must be Transport, so any goods line here fails
             // the statement.
             if (ds.recordCount() != 1 || ds.value(QStringLiteral("articol")).toString() != QLatin1String("Transport"))
                 throw Error(QStringLiteral("%1 rows, the first %2; only Transport expected")
                                 .arg(ds.recordCount())
                                 .arg(ds.value(QStringLiteral("articol")).toString()));
         }},
        {"scan viewer transactions (TwVeziScanari::dsDocPozMarfaTM)",
         [&] {
             ResultSet &ds = viewer.dsDocPozMarfaTM;
             // This set takes parameter names with underscores, unlike the other two viewer sets
             // above.
             ds.setParam(QStringLiteral("pdata_doc"), goodsOut.data_doc);
             ds.setParam(QStringLiteral("ptip_doc"), goodsOut.tip_doc);
             ds.setParam(QStringLiteral("pnr_doc"), goodsOut.nr_doc);
             ds.open();
             requireRows(ds, 2);
         }},
        {"live scan probe (ScanWatch polling, scanProbeSql)",
         [&] {
             // Settled without a probe of its own, the first poll probes and
             // then reads the lists: rows when it worked, the watch's status
             // line with the server's message when it did not.
             ScanWatch watch({&viewer.dsScanareStocDoc, &viewer.dsDocPozMarfaTM, &viewer.dsServiceLines});
             bool rows = false;
             QString problem;
             watch.onRows = [&](std::vector<Table>) { rows = true; };
             watch.onStatus = [&](const QString &status) { problem = status; };
             watch.settle(goodsOut, false);
             watch.start();
             // QTest::qWaitFor processes events until the predicate is true or 20000 ms pass, and
             // returns false only on timeout.
             const bool answered = QTest::qWaitFor([&] { return rows || !problem.isEmpty(); }, 20000);
             // The watch is stopped before any throw, so no poll runs after this statement.
             watch.stop();
             if (!problem.isEmpty())
                 throw Error(problem);
             if (!answered)
                 throw Error(QStringLiteral("no answer from the probe within 20 s"));
         }},
        {"delivery analysis (TwWmsXqAnalizaLivrari::dsAnalizaLivrari, \"Cauta\")",
         [&] {
             click(analysis.form().Button1);
             requireRows(analysis.dsAnalizaLivrari, 2);
         }},
    };

    QStringList failures;
    for (const Statement &s : statements) {
        try {
            s.run();
        } catch (const std::exception &e) {
            // An Error gives its own message, and any other std::exception falls back to what().
            const auto *error = dynamic_cast<const Error *>(&e);
            failures << QString::fromUtf8(s.name) + QLatin1String(": ")
                            + (error ? error->message() : QString::fromLocal8Bit(e.what()));
        }
    }
    // The shared clock and the working folder are reset before the result is judged, so a failure
    // here does not leave them changed for later tests.
    testServices().clock = {};
    QDir::setCurrent(startFolder);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " statement(s) failed on the contract schema:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}
