#pragma once

#include "documents/BrowserUnderLock.h"
#include "login/u_dmCon.h"
#include "support/EventProbe.h"

#include <QDeadlineTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <libpq-fe.h>
#include <memory>

// The browser under a lock, with what the read-wait tests look at on the
// server (the sessions besides the test's own) and do as the user (a move,
// Cancel in the progress window).
class ReadWaitTest : public BrowserUnderLock {
protected:
    // Server sessions on the company database besides the locker, the one
    // asking and the links the program keeps for its next statements.
    int otherSessions()
    {
        return db.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                      "and pid <> pg_backend_pid() and pid <> %1")
                           .arg(PQbackendPID(locker.get())))
                   .toInt()
               - program.dmCon->pool().idleCount();
    }
    // The program's sessions on the server, idle between statements, ended
    // by the server (the program finds them dead and replaces them).
    void endKeptLinks()
    {
        db.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() "
                               "and application_name = '%1' and state = 'idle'")
                    .arg(testApplicationKey()));
    }
    // A session ends on the server a moment after its client closes it.
    bool noOtherSessionWithin(int ms)
    {
        for (QDeadlineTimer deadline(ms); !deadline.hasExpired(); QTest::qWait(20))
            if (otherSessions() == 0)
                return true;
        return otherSessions() == 0;
    }

    // A click on the document's row, as the user moves.
    void moveTo(const QString &nr)
    {
        for (int row = 0; row < browser.dsDoc.recordCount(); ++row)
            if (browser.dsDoc.valueAt(row, 2).toString() == nr) {
                const QModelIndex cell = form.Grid1->model()->index(row, 0);
                form.Grid1->scrollTo(cell);
                QTest::mouseClick(form.Grid1->viewport(), Qt::LeftButton, {}, form.Grid1->visualRect(cell).center());
            }
    }

    // A click on the progress window's Cancel, once it shows.
    static std::unique_ptr<QTimer> cancelOnceShown()
    {
        return once([] { return visibleProgressWindow() != nullptr; },
                    [] { QTest::mouseClick(visibleProgressWindow()->findChild<QPushButton *>(), Qt::LeftButton); });
    }
};
