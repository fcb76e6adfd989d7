#pragma once

#include "app/Program.h"
#include "documents/u_wDocumenteWMS.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui_u_wDocumenteWMS.h"

#include <QTest>
#include <gtest/gtest.h>

// The document browser over the listing-rules company, with a connection of
// the test's own that holds the browser's reads on the server with a lock for
// as long as the test wants.
class BrowserUnderLock : public ProgramFixture {
protected:
    BrowserUnderLock()
        : ProgramFixture(QStringLiteral("documents/listing_rules.sql"), QDateTime(QDate(2024, 5, 11), QTime(14, 30, 15)))
    {
        // Should a cancel not reach the server, the read still ends, as an error.
        db.exec(QStringLiteral("alter database %1 set lock_timeout = '10s'").arg(db.name()));
    }

    void search(const QDate &from)
    {
        form.DateEdit1->setDate(from);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }

    // Holds every read of the documents (or their lines) on the server until released.
    void lockDocuments(const QByteArray &table = "doc")
    {
        wms::Connection::exec(locker.get(), "begin", {});
        wms::Connection::exec(locker.get(), "lock table " + table + " in access exclusive mode", {});
    }
    void releaseDocuments() { wms::Connection::exec(locker.get(), "commit", {}); }

    // The lines follow the document in the background: until they are in (or failed).
    bool linesRead(int ms = 5000)
    {
        return QTest::qWaitFor([&] { return browser.dsDocPoz.rowsState() != wms::ResultSet::Rows::Reading; }, ms);
    }
    // Sessions of the company database waiting for the lock on the lines.
    int linesReadsWaiting()
    {
        return db.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                      "and wait_event_type = 'Lock' and query like '%from doc_poz%'"))
            .toInt();
    }

    wms::PgConnHandle locker = db.connection().connect();
    Ui::TwDocumenteWMS &form = browser.form();
};
