// Cancelling an export, and quitting while one is written: nothing half
// written stays, and a cancel that comes too late says the file was written.
#include "data/dataset/WholeFile.h"
#include "support/EventProbe.h"
#include "support/QuittingChild.h"
#include "support/TempFolder.h"
#include "tools/ExportFixture.h"

#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>

using namespace wms;

// Cancelled while the rows are written: no message, no error, the earlier
// file as it was, nothing left beside it nor in the temporary folder, nor
// held open; and the next export is written.
TEST_F(ExportTest, ACancelledExportWritesNothingAndTheNextOneIsWritten)
{
    QTemporaryDir scratchRoot;
    const TmpDir tmpDir(scratchRoot.path());
    // Enough rows that the cancel, which comes as the wait starts, finds them still being written.
    constexpr int rows = 200000;
    ResultSet big(&dm.conTez, manyRows(rows));
    big.open();
    for (const char *format : {"csv", "json", "xlsx"}) {
        SCOPED_TRACE(format);
        const QString target = folder.filePath(QStringLiteral("cancelled.") + QString::fromUtf8(format));
        testServices().clear();
        exportAs(format, target);
        const QByteArray before = readFile(target);
        ASSERT_FALSE(before.isEmpty());
        const QStringList files = entries(folder.path());

        testServices().clear();
        const QStringList openBefore = openFiles();
        {
            ExportWaiter waiter;
            waiter.meanwhile = [](Job &job) { job.cancel(); };
            exportAs(format, target, &big);
            EXPECT_EQ(waiter.status, Job::Status::Cancelled);
            EXPECT_LT(waiter.progress, rows);
        }
        EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(testServices().messages.isEmpty());
        EXPECT_EQ(readFile(target), before);
        EXPECT_EQ(entries(folder.path()), files);
        EXPECT_EQ(entries(scratchRoot.path()), QStringList());
        EXPECT_EQ(openFiles(), openBefore); // no scratch file held open either

        testServices().clear();
        exportAs(format, target, &big);
        EXPECT_EQ(testServices().errors, QStringList());
        EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
        EXPECT_GT(readFile(target).size(), before.size() * 10);
        EXPECT_EQ(entries(folder.path()), files);
        EXPECT_EQ(entries(scratchRoot.path()), QStringList());
    }
}

// A cancel that comes while the rows are written, or while the workbook is
// zipped, writes nothing; one that comes once the file has begun to be put in
// place comes too late: the export waits for it, as for a write, and says it
// was written. Either way the file is whole or the earlier one, and nothing
// is left beside it or in the temporary folder once no job runs.
TEST_F(ExportTest, ACancelStopsTheExportOrComesTooLateAndItIsWritten)
{
    QTemporaryDir scratchRoot;
    const TmpDir tmpDir(scratchRoot.path());
    constexpr int rows = 200000; // not a multiple of the 4096 rows told at a time
    ResultSet big(&dm.conTez, manyRows(rows));
    big.open();
    enum At { Rows, Zip, Commit };
    const char *const stage[] = {"rows", "zip", "commit"};
    struct Case {
        const char *format;
        At at;
    };
    const Case cases[] = {{"csv", Rows},  {"csv", Commit},  {"json", Rows},  {"json", Commit},
                          {"xlsx", Rows}, {"xlsx", Zip}, {"xlsx", Commit}};
    for (const Case &c : cases) {
        const bool xlsx = QString::fromUtf8(c.format) == QLatin1String("xlsx");
        SCOPED_TRACE(std::string(c.format) + " " + stage[c.at]);
        const QString target = folder.filePath(QStringLiteral("target.") + QString::fromUtf8(c.format));
        writeWholeFile(target, "earlier");
        const QStringList files = entries(folder.path());
        const QStringList openBefore = openFiles();
        testServices().clear();
        const bool cancelled = c.at != Commit;
        {
            CancellingWaiter waiter([&c, xlsx](const Job &job) {
                switch (c.at) {
                case Rows: return job.progress() > 0;
                case Zip: return job.progress() == rows; // all told before the zip
                case Commit: // CSV and JSON tell their last rows as the commit begins
                    return !job.isCancellable() || (!xlsx && job.progress() == rows);
                }
                return true;
            });
            exportAs(c.format, target, &big);
            if (c.at == Rows) {
                EXPECT_LT(waiter.progress, rows);
            }
            EXPECT_EQ(waiter.cancellable, cancelled);
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return jobs::running() == 0; }, 60000));
        EXPECT_EQ(testServices().errors, QStringList());
        if (cancelled) {
            EXPECT_EQ(testServices().messages, QStringList());
            EXPECT_EQ(readFile(target), "earlier");
        } else {
            EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
            EXPECT_GT(readFile(target).size(), 100000);
        }
        EXPECT_EQ(entries(folder.path()), files);
        EXPECT_EQ(entries(scratchRoot.path()), QStringList());
        EXPECT_EQ(openFiles(), openBefore);
        QFile::remove(target);
    }
}

// The program quitting while an xlsx is zipped, longer than the quit waits
// for: the program ends without it (by _Exit, see ui/WmsApplication), and
// nothing the export made on its way is left, neither its scratch folder nor
// anything beside the target. The worker, which runs on here, finds its
// scratch gone and ends without writing.
TEST_F(ExportTest, QuittingWhileAWorkbookIsZippedLeavesNothingBehind)
{
    QTemporaryDir scratchRoot;
    const TmpDir tmpDir(scratchRoot.path());
    constexpr int rows = 200000;
    ResultSet big(&dm.conTez, manyRows(rows));
    big.open();
    const QString target = folder.filePath(QStringLiteral("target.xlsx"));
    writeWholeFile(target, "earlier");
    bool ended = true;
    QStringList scratchLeft, beside;
    {
        CancellingWaiter waiter([](const Job &job) { return job.progress() == rows; });
        waiter.meanwhile = [&](Job &) {
            ended = jobs::shutdown(std::chrono::milliseconds(50));
            scratchLeft = entries(scratchRoot.path());
            beside = entries(folder.path());
        };
        exportAs("xlsx", target, &big);
    }
    EXPECT_FALSE(ended) << "the zip took less than the deadline: nothing was left to clean";
#ifdef Q_OS_WIN
    // Windows removes no file that another thread holds open: the folder
    // stays, for the next export to remove (see the test below).
    EXPECT_EQ(scratchLeft.size(), 1);
#else
    EXPECT_EQ(scratchLeft, QStringList());
#endif
    EXPECT_EQ(beside, QStringList{QStringLiteral("target.xlsx")});
    ASSERT_TRUE(QTest::qWaitFor([] { return jobs::running() == 0; }, 60000));
    EXPECT_EQ(testServices().messages, QStringList());
    EXPECT_EQ(readFile(target), "earlier");
    EXPECT_EQ(entries(scratchRoot.path()), QStringList());
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("target.xlsx")});
}

// The program ended while it zipped a workbook (killed, or quitting past its
// deadline on Windows) leaves its scratch folder; the next export removes it,
// and leaves alone the folder of an export still running.
TEST_F(ExportTest, AScratchFolderLeftBehindGoesWithTheNextExport)
{
    constexpr int rows = 200000;
    const QString target = folder.filePath(QStringLiteral("killed.xlsx"));
    if (qEnvironmentVariableIsSet("WMSXQ_QUIT_CHILD")) {
        ResultSet big(&dm.conTez, manyRows(rows));
        big.open();
        ExportWaiter waiter;
        waiter.meanwhile = [](Job &job) {
            while (job.progress() < rows && !job.isFinished())
                std::this_thread::yield();
            std::printf("zipping\n");
            std::fflush(stdout);
        };
        exportAs("xlsx", target, &big);
        std::_Exit(0); // the zip was done before the kill: no folder was left
    }
    QTemporaryDir scratchRoot;
    const TmpDir tmpDir(scratchRoot.path());
    QProcess child;
    const QByteArray said = startQuittingChild(child, "ExportTest.AScratchFolderLeftBehindGoesWithTheNextExport", "zipping");
    ASSERT_TRUE(said.contains("zipping")) << said.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(15000));
    // The child's own folders are there too, which its fixture made.
    const auto scratchFolders = [&] { return QDir(scratchRoot.path()).entryList({QStringLiteral("*scratch*")}, QDir::Dirs); };
    ASSERT_EQ(scratchFolders().size(), 1) << "the zip ended before the kill";

    exportAs("xlsx", folder.filePath(QStringLiteral("next.xlsx")));
    EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
    EXPECT_EQ(scratchFolders(), QStringList());
}

// The program's wait for an export whose file is being put in place: a Cancel
// that comes a moment too late (the job has just begun to commit) hides the
// window no longer than an instant; it shows again, with no Cancel and deaf to
// Esc and its close box, until the file is done, and the wait ends as the job
// does, not cancelled.
TEST(ExportWait, ACancelThatComesTooLateLeavesTheWindowWithoutCancelUntilDone)
{
    std::atomic<bool> commit{false}, finish{false};
    Job job(
        QStringLiteral("late.csv"),
        [&](JobState &state) {
            state.setRunning();
            while (!commit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state.beginCommit();
            while (!finish)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        Job::Unit::RowsWritten);
    // Should the wait end with the job still running, nothing else would end it.
    std::thread watchdog([&finish] {
        for (int i = 0; i < 1000 && !finish; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        finish = true;
    });
    bool offered = false, offeredAgain = true, stayed = false;
    std::unique_ptr<QTimer> again;
    const auto tooLate = once([] { return visibleProgressWindow() != nullptr; }, [&] {
        auto *button = visibleProgressWindow()->findChild<QPushButton *>();
        offered = button != nullptr;
        commit = true;
        while (job.isCancellable())
            std::this_thread::yield();
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        again = once([] { return visibleProgressWindow() != nullptr; }, [&] {
            QProgressDialog *window = visibleProgressWindow();
            offeredAgain = window->findChild<QPushButton *>() != nullptr;
            QTest::keyClick(window, Qt::Key_Escape);
            window->close();
            stayed = visibleProgressWindow() == window;
            finish = true;
        });
    });
    EXPECT_NO_THROW(job.run());
    watchdog.join();
    EXPECT_TRUE(offered);
    EXPECT_FALSE(offeredAgain);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(job.status(), Job::Status::Done);
    EXPECT_EQ(visibleProgressWindow(), nullptr);
}
