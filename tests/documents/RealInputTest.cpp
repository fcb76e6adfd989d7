// The user's keys and clicks as an X server delivers them (Xvfb, typed and
// clicked with XTest through xdotool), while the document browser reads.
#include "documents/BrowserUnderLock.h"
#include "support/XInput.h"
#include "support/EventProbe.h"
#include "scans/u_wVeziScanari.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui_u_mFilterDs.h"
#include "ui_u_wExportDataSet.h"
#include "ui_u_wVeziScanari.h"

#include <QApplication>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <xcb/xcb.h>

using namespace wms;

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return a;
}

// What a window manager sends when the user clicks a window's close box.
void closeThroughWindowManager(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

class RealInputTest : public BrowserUnderLock {
protected:
    RealInputTest()
    {
        browser.show();
        browser.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&browser));
        search(QDate(2024, 5, 8));
    }
    ~RealInputTest() override { filter.hide(); }


    // A click on the document's row, through the X server.
    void moveTo(const QString &nr)
    {
        for (int row = 0; row < browser.dsDoc.recordCount(); ++row)
            if (browser.dsDoc.valueAt(row, 2).toString() == nr) {
                const QModelIndex cell = form.Grid1->model()->index(row, 0);
                form.Grid1->scrollTo(cell);
                const QPoint at = form.Grid1->viewport()->mapToGlobal(form.Grid1->visualRect(cell).center());
                xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
                QTest::qWaitFor([&] { return browser.dsDoc.recNo() == row; }, 3000);
            }
    }

    TmFilterDs &filter = *program.mFilterDs;
};

} // namespace

// Each key moves the list to another document, whose lines wait on the lock
// for as long as the typing goes on: they are read in the background, so no
// window takes the keyboard and every key arrives, in order.
TEST_F(RealInputTest, KeysTypedWhileTheLinesAreReadReachTheFilterInOrder)
{
    clickAt(form.ButtonFilter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &filter; }));
    auto &f = filter.form();
    f.ComboBoxFilter->setCurrentIndex(f.ComboBoxFilter->findText(QStringLiteral("tip_doc")));
    clickAt(f.EditFilter);
    QTest::qWait(100);
    ASSERT_TRUE(f.EditFilter->hasFocus());

    for (const int delayMs : {10, 120}) {
        SCOPED_TRACE(delayMs);
        f.EditFilter->clear();
        browser.dsDoc.first(); // not a receiving note: "N" moves the list
        ASSERT_TRUE(linesRead());
        ASSERT_NE(browser.dsDoc.value(QStringLiteral("tip_doc")).toString(), QStringLiteral("NIR"));
        lockDocuments("doc_poz");
        bool progressShown = false;
        const auto watch = once([] { return visibleProgressWindow() != nullptr; }, [&] { progressShown = true; });
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), QStringLiteral("NIR")});
        QTest::qWaitFor([&] { return f.EditFilter->text().size() == 3; }, 5000);
        QTest::qWait(500); // a progress window would be due by now

        EXPECT_EQ(f.EditFilter->text(), QStringLiteral("NIR"));
        EXPECT_FALSE(progressShown);
        EXPECT_EQ(browser.dsDoc.filter(), QStringLiteral("tip_doc like 'NIR%'"));
        EXPECT_EQ(browser.dsDoc.value(QStringLiteral("tip_doc")).toString(), QStringLiteral("NIR"));
        EXPECT_EQ(browser.dsDocPoz.recordCount(), 0);
        EXPECT_EQ(browser.LinkGridToDataSourceBindSourceDB32->rowsNote(), QStringLiteral("Se citesc pozitiile..."));
        EXPECT_EQ(linesReadsWaiting(), 1); // the reads of the documents passed on the way are gone
        releaseDocuments();
        ASSERT_TRUE(linesRead());
        EXPECT_EQ(browser.dsDocPoz.rowsState(), ResultSet::Rows::Shown);
        EXPECT_GT(browser.dsDocPoz.recordCount(), 0);
        EXPECT_EQ(browser.dsDocPoz.value(QStringLiteral("nr_doc")), browser.dsDoc.value(QStringLiteral("nr_doc")));
        EXPECT_TRUE(browser.LinkGridToDataSourceBindSourceDB32->rowsNote().isEmpty());
    }
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(RealInputTest, TheProgressWindowCancelsByItsButtonEscOrItsCloseBox)
{
    const int rows = browser.dsDoc.recordCount();
    const QString current = browser.dsDoc.value(QStringLiteral("nr_doc")).toString();
    struct Way {
        const char *name;
        std::function<void(QProgressDialog *)> cancel;
    };
    const Way ways[] = {
        {"a click on Cancel", [](QProgressDialog *p) { clickAt(p->findChild<QPushButton *>()); }},
        {"Esc", [](QProgressDialog *) { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); }},
        {"the close box", [](QProgressDialog *p) { closeThroughWindowManager(p); }},
    };
    for (const Way &way : ways) {
        lockDocuments();
        QElapsedTimer sinceCancel;
        const auto cancel = once(
            [] {
                QProgressDialog *p = visibleProgressWindow();
                return p && p->windowHandle()->isExposed() && p->isActiveWindow();
            },
            [&] {
                sinceCancel.start();
                way.cancel(visibleProgressWindow());
            });
        form.DateEdit1->setDate(QDate(2024, 5, 1));
        QTest::mouseClick(form.Button1, Qt::LeftButton); // returns once the read is cancelled
        const qint64 took = sinceCancel.elapsed();
        releaseDocuments();

        EXPECT_TRUE(sinceCancel.isValid()) << way.name;
        // Not cancelled, the read would wait on the lock for 10 s.
        EXPECT_LT(took, 3000) << way.name;
        EXPECT_EQ(visibleProgressWindow(), nullptr) << way.name;
        EXPECT_TRUE(testServices().errors.isEmpty()) << way.name << testServices().errors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(browser.dsDoc.recordCount(), rows) << way.name;
        EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc")).toString(), current) << way.name;
    }
}

// A search asked for waits, and its progress window takes the keyboard after
// 300 ms: keys typed before it shows are not dropped by its modality but
// reach their edit once the wait is over, in order.
TEST_F(RealInputTest, KeysTypedBeforeTheProgressWindowShowsReachTheirEditAfterTheWait)
{
    clickAt(form.ButtonFilter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &filter; }));
    auto &f = filter.form();
    f.ComboBoxFilter->setCurrentIndex(f.ComboBoxFilter->findText(QStringLiteral("partener_punct_lucru")));
    clickAt(f.EditFilter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.EditFilter->hasFocus(); }));

    lockDocuments();
    bool progressShown = false;
    const auto cancel = once([] { return visibleProgressWindow() != nullptr; }, [&] {
        progressShown = true;
        QTimer::singleShot(200, [] {
            if (QProgressDialog *p = visibleProgressWindow())
                clickAt(p->findChild<QPushButton *>());
        });
    });
    QProcess typing;
    typing.start(QStringLiteral("xdotool"), {QStringLiteral("sleep"), QStringLiteral("0.05"), QStringLiteral("type"),
                                             QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("xyz")});
    form.Button1->click(); // the search, as a shortcut would start it; returns once cancelled
    typing.waitForFinished();
    releaseDocuments();

    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.EditFilter->text().size() == 3; }, 3000));
    EXPECT_EQ(f.EditFilter->text(), QStringLiteral("xyz"));
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// The scan viewer is modal over the browser, as a window opened over it for
// one document; the filter and export windows it opens take input all the same.
TEST_F(RealInputTest, TheScanViewerIsModalAndItsFilterAndExportWindowsTakeInput)
{
    TwVeziScanari &viewer = *program.wVeziScanari;
    TwExportDataSet &exporter = *program.wExportDataSet;
    const QString current = browser.dsDoc.value(QStringLiteral("nr_doc")).toString();
    clickAt(form.ButtonVeziScanari);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.isVisible() && QApplication::activeWindow() == &viewer; }, 5000));
    EXPECT_EQ(viewer.pNrDoc, current);

    // A click on another document of the browser does nothing.
    const QModelIndex other = form.Grid1->model()->index(browser.dsDoc.recNo() == 0 ? 1 : 0, 0);
    const QPoint at = form.Grid1->viewport()->mapToGlobal(form.Grid1->visualRect(other).center());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(300);
    EXPECT_EQ(browser.dsDoc.value(QStringLiteral("nr_doc")).toString(), current);

    auto &vf = viewer.form();
    clickAt(vf.ButtonFilterScan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &filter; }, 5000));
    auto &f = filter.form();
    f.ComboBoxFilter->setCurrentIndex(f.ComboBoxFilter->findText(QStringLiteral("emitent")));
    clickAt(f.EditFilter);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("an")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.EditFilter->text() == QStringLiteral("an"); }, 3000))
        << f.EditFilter->text().toStdString();
    EXPECT_EQ(viewer.dsDocPozMarfaTM.filter(), QStringLiteral("emitent like 'an%'"));
    filter.hide();

    clickAt(vf.ButtonExportScan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exporter.isVisible() && QApplication::activeWindow() == &exporter; }, 5000));
    QRadioButton *json = exporter.form().RadioButtonJson;
    const QPoint indicator = json->mapToGlobal(QPoint(8, json->height() / 2)); // beyond its text a click misses it
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(indicator.x()),
             QString::number(indicator.y()), QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return json->isChecked(); }, 3000));
    exporter.hide();
    viewer.reject();
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// The lines follow the cursor in the background, with no window: moving
// A1 -> T1 -> N1 while they are held shows the line that they are being
// read, cancels T1's read on the server, and shows N1's lines only.
TEST_F(RealInputTest, MovingWhileTheLinesAreHeldShowsOnlyTheLinesOfTheDocumentUnderTheCursor)
{
    moveTo(QStringLiteral("A1"));
    ASSERT_TRUE(linesRead());
    ASSERT_EQ(browser.dsDocPoz.recordCount(), 3);
    lockDocuments("doc_poz");
    bool progressShown = false;
    const auto watch = once([] { return visibleProgressWindow() != nullptr; }, [&] { progressShown = true; });
    moveTo(QStringLiteral("T1"));
    EXPECT_EQ(browser.dsDocPoz.recordCount(), 0); // A1's lines go at once
    EXPECT_EQ(browser.LinkGridToDataSourceBindSourceDB32->rowsNote(), QStringLiteral("Se citesc pozitiile..."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return linesReadsWaiting() == 1; }, 3000));
    moveTo(QStringLiteral("N1"));
    QTest::qWait(600);
    EXPECT_EQ(linesReadsWaiting(), 1) << "T1's read is still on the server";
    EXPECT_EQ(browser.dsDocPoz.recordCount(), 0);
    EXPECT_FALSE(progressShown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    releaseDocuments();
    ASSERT_TRUE(linesRead());
    EXPECT_EQ(browser.dsDocPoz.recordCount(), 2);
    EXPECT_EQ(browser.dsDocPoz.value(QStringLiteral("nr_doc")).toString(), QStringLiteral("N1"));
    EXPECT_TRUE(browser.LinkGridToDataSourceBindSourceDB32->rowsNote().isEmpty());

    struct Step {
        const char *nr;
        int lines;
    };
    for (const Step &s : {Step{"A1", 3}, Step{"T1", 1}, Step{"N1", 2}}) {
        moveTo(QString::fromUtf8(s.nr));
        ASSERT_TRUE(linesRead());
        EXPECT_EQ(browser.dsDocPoz.recordCount(), s.lines) << s.nr;
        EXPECT_EQ(browser.dsDocPoz.value(QStringLiteral("nr_doc")).toString(), QString::fromUtf8(s.nr));
    }
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

