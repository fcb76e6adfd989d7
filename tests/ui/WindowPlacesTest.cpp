// Where the windows open, and what they keep of the store keeper's last
// arrangement: on a desktop-sized screen (offscreen) across a restart of the
// program, and on a small X screen of their own (small_screen_tests).
#include "app/Program.h"
#include "app/u_wMenuWMS.h"
#include "documents/u_wDocumenteWMS.h"
#include "scans/u_wVeziScanari.h"
#include "scans/u_wWmsXqAnalizaLivrari.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "tools/u_mFilterDs.h"
#include "tools/u_wExportDataSet.h"
#include "ui_u_wDocumenteWMS.h"
#include "ui_u_wMenuWMS.h"
#include "ui_u_wVeziScanari.h"
#include "ui_u_wWmsXqAnalizaLivrari.h"

#include <QRegularExpression>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowPlacesTest : public ::testing::Test {
protected:
    WindowPlacesTest() { testServices().clear(); }

    // The program as the store keeper starts it, its places kept beside the test's settings file.
    std::unique_ptr<Program> start(const QString &file = {})
    {
        wms::Settings settings = companySettings(db);
        settings.file = file.isEmpty() ? folder.filePath(QStringLiteral("wWmsXQ.ini")) : file;
        return start(settings);
    }
    std::unique_ptr<Program> start(wms::Settings settings)
    {
        settings.conTez = db.settings();
        auto program = std::make_unique<Program>(settings, testServices(), testApplicationKey());
        actAsLoggedIn(*program, QStringLiteral("PL1"));
        program->wMenuWMS->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(program->wMenuWMS.get()));
        return program;
    }

    static TwDocumenteWMS &openBrowser(Program &program)
    {
        TwDocumenteWMS &browser = *program.wDocumenteWMS;
        program.wMenuWMS->form().Layout1->hide(); // as after a login
        program.wMenuWMS->form().Layout2->show();
        QTest::mouseClick(program.wMenuWMS->form().Button1, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&browser));
        return browser;
    }

    bool clockStarted = testServices().startAt(QDateTime(QDate(2024, 5, 11), QTime(14, 30)));
    ScratchDatabase db{testFile(QStringLiteral("documents/listing_rules.sql"))};
    QTemporaryDir folder;
    const QString stateFile = folder.filePath(QStringLiteral("wWmsXQ.state.ini"));
};

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(contents);
}

// The screen's available area holds the whole window, its frame included.
::testing::AssertionResult onTheScreen(const QWidget *window)
{
    const QRect area = window->screen()->availableGeometry();
    if (area.contains(window->frameGeometry()))
        return ::testing::AssertionSuccess();
    const QRect f = window->frameGeometry();
    return ::testing::AssertionFailure() << window->objectName().toStdString() << " at " << f.x() << "," << f.y() << " "
                                         << f.width() << "x" << f.height() << " outside " << area.width() << "x"
                                         << area.height();
}

} // namespace

// Sizes, positions and column widths come back at the next start: of a
// window closed before the end as of one still shown when the program ended.
TEST_F(WindowPlacesTest, SizesPositionsAndColumnWidthsComeBackAfterARestart)
{
    QSize browserSize, analysisSize;
    QPoint browserAt;
    {
        const auto program = start();
        TwDocumenteWMS &browser = openBrowser(*program);
        browser.resize(700, 520);
        browser.move(150, 90);
        browser.form().Grid1->setColumnWidth(7, 222);
        browserSize = browser.size();
        browserAt = browser.pos();

        QTest::mouseClick(browser.form().ButtonAnalizaLivrari, Qt::LeftButton);
        TwWmsXqAnalizaLivrari &analysis = *program->wWmsXqAnalizaLivrari;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&analysis));
        analysis.resize(analysis.width() - 100, analysis.height() + 40);
        analysisSize = analysis.size();
        analysis.close();
    } // the browser is still shown when the program ends
    const auto program = start();
    TwDocumenteWMS &browser = openBrowser(*program);
    EXPECT_EQ(browser.size(), browserSize);
    EXPECT_EQ(browser.pos(), browserAt);
    EXPECT_EQ(browser.form().Grid1->columnWidth(7), 222);
    EXPECT_EQ(browser.form().Grid1->columnWidth(6), std::max(90, browser.form().Grid1->horizontalHeader()->sectionSizeHint(6)))
        << "a width nobody changed stays as designed, or as wide as its title";

    QTest::mouseClick(browser.form().ButtonAnalizaLivrari, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(program->wWmsXqAnalizaLivrari.get()));
    EXPECT_EQ(program->wWmsXqAnalizaLivrari->size(), analysisSize);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// A place kept on another, larger screen is left: the window opens at its
// first-run size beside the menu.
TEST_F(WindowPlacesTest, APlaceThatDoesNotFitTheScreenIsLeft)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        QSettings ini(stateFile, QSettings::IniFormat);
        ini.setValue(QStringLiteral("windows/wDocumenteWMS/size"), QSize(area.width() + 300, 700));
        ini.setValue(QStringLiteral("windows/wDocumenteWMS/position"), area.bottomRight() + QPoint(50, 50));
    }
    const auto program = start();
    TwDocumenteWMS &browser = openBrowser(*program);
    EXPECT_EQ(browser.size(), QSize(912, 704));
    EXPECT_TRUE(onTheScreen(&browser));
    EXPECT_FALSE(browser.frameGeometry().intersects(program->wMenuWMS->frameGeometry())) << "beside the menu";
}

// The administrator's file is only read: its notes and its order stay as
// written, byte for byte, while the windows' places and the choice to follow
// the scanning go to the program's state file beside it (the file
// WMSXQ_SETTINGS names, as the program starts) and come back from there.
TEST_F(WindowPlacesTest, TheAdministratorsFileStaysAsWrittenWhatTheProgramKeepsComesBackFromItsOwnFile)
{
    const QString admin = folder.filePath(QStringLiteral("site.ini"));
    const QByteArray written = "; Written by hand for the store: keep these notes.\n"
                               "[scans]\n"
                               "refreshSeconds=30\n"
                               "# the viewer follows the scanning unless the store keeper says otherwise\n"
                               "follow=true\n"
                               "\n"
                               "[report]\n"
                               "order=locatie\n"
                               "barcodes=false\n";
    writeFile(admin, written);
    qputenv("WMSXQ_SETTINGS", admin.toLocal8Bit());
    const auto unset = qScopeGuard([] { qunsetenv("WMSXQ_SETTINGS"); });
    QSize browserSize;
    QPoint browserAt;
    {
        const auto program = start(wms::Settings::load());
        TwDocumenteWMS &browser = openBrowser(*program);
        browser.resize(700, 520);
        browser.move(150, 90);
        browserSize = browser.size();
        browserAt = browser.pos();
        browser.form().DateEdit1->setDate(QDate(2024, 5, 8));
        QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
        QTest::mouseClick(browser.form().ButtonFilter, Qt::LeftButton); // its date's calendar is Qt's own grid
        program->mFilterDs->hide();
        QTest::mouseClick(browser.form().ButtonVeziScanari, Qt::LeftButton);
        TwVeziScanari &viewer = *program->wVeziScanari;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        ASSERT_TRUE(viewer.form().CheckBoxUrmareste->isChecked());
        viewer.form().CheckBoxUrmareste->click();
        viewer.reject();
        browser.close();
        EXPECT_EQ(contentsOf(admin), written);
    }
    EXPECT_EQ(contentsOf(admin), written);
    ASSERT_TRUE(QFile::exists(stateFile));
    // Only what the program means to keep: no widths of Qt's inner views or of the grids' own overlays.
    const QStringList kept = QSettings(stateFile, QSettings::IniFormat).allKeys();
    EXPECT_TRUE(kept.contains(QStringLiteral("windows/mFilterDs/size"))) << kept.join(' ').toStdString();
    for (const QString &key : kept)
        EXPECT_TRUE(key == QLatin1String("scans/follow") ||
                    QRegularExpression(QStringLiteral("^windows/\\w+/(size|position|Grid\\d)$")).match(key).hasMatch())
            << key.toStdString();

    const wms::Settings again = wms::Settings::load();
    EXPECT_FALSE(again.scans.follow);
    EXPECT_EQ(again.report.order, wms::ReportSettings::Order::Location) << "the rest as the administrator wrote it";
    const auto program = start(again);
    EXPECT_FALSE(program->wVeziScanari->form().CheckBoxUrmareste->isChecked());
    TwDocumenteWMS &browser = openBrowser(*program);
    EXPECT_EQ(browser.size(), browserSize);
    EXPECT_EQ(browser.pos(), browserAt);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// The state file is only the program's memory: one with lines that cannot be
// read and values that cannot be right stops nothing and says nothing; the
// windows open as on a first run, and what they keep is written there anew.
TEST_F(WindowPlacesTest, AStateFileThatCannotBeReadIsLeftAndWrittenAnew)
{
    static const char unreadable[] = "[windows]\n"
                                     "wDocumenteWMS\\size=@Size(wide)\n"
                                     "wDocumenteWMS\\position=somewhere\n"
                                     "wDocumenteWMS\\Grid1=narrow, wider\n"
                                     "a line without its equals sign\n"
                                     "\0\xff\xfe";
    writeFile(stateFile, QByteArray(unreadable, sizeof unreadable - 1));
    const auto program = start();
    TwDocumenteWMS &browser = openBrowser(*program);
    EXPECT_EQ(browser.size(), QSize(912, 704));
    EXPECT_FALSE(browser.frameGeometry().intersects(program->wMenuWMS->frameGeometry())) << "beside the menu";
    EXPECT_EQ(browser.form().Grid1->columnWidth(6), std::max(90, browser.form().Grid1->horizontalHeader()->sectionSizeHint(6)));
    browser.resize(700, 520);
    browser.close();
    EXPECT_EQ(QSettings(stateFile, QSettings::IniFormat).value(QStringLiteral("windows/wDocumenteWMS/size")).toSize(),
              QSize(700, 520));
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// A state file that cannot be written is said once; the windows go on
// opening and closing as before.
TEST_F(WindowPlacesTest, PlacesThatCannotBeKeptAreSaidOnceAndTheWindowsStillWork)
{
    QFile notAFolder(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const auto program = start(folder.filePath(QStringLiteral("file/wWmsXQ.ini")));
    TwDocumenteWMS &browser = openBrowser(*program);
    for (int i = 0; i < 2; ++i) {
        browser.close();
        QTest::mouseClick(program->wMenuWMS->form().Button1, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }
    ASSERT_EQ(testServices().errors.size(), 1) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(testServices().errors[0].startsWith(QLatin1String("Pozitia ferestrelor nu a putut fi pastrata")))
        << testServices().errors[0].toStdString();
}

// A filter window opens where it hides none of the rows it filters, when the
// screen has room: beside the browser, beside the scan viewer.
TEST_F(WindowPlacesTest, AFilterWindowHidesNoneOfItsGridsRows)
{
    const auto program = start();
    TwDocumenteWMS &browser = openBrowser(*program);
    browser.form().DateEdit1->setDate(QDate(2024, 5, 8));
    QTest::mouseClick(browser.form().Button1, Qt::LeftButton);
    QWidget *filter = program->mFilterDs.get();
    const auto hidden = [&](const QTableView *grid) {
        return filter->frameGeometry().intersected(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()));
    };
    QTest::mouseClick(browser.form().ButtonFilter, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(filter));
    EXPECT_TRUE(onTheScreen(filter));
    EXPECT_TRUE(hidden(browser.form().Grid1).isEmpty()) << "the documents";
    filter->hide();

    QTest::mouseClick(browser.form().ButtonVeziScanari, Qt::LeftButton);
    TwVeziScanari &viewer = *program->wVeziScanari;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    for (auto [button, grid] : {std::pair{viewer.form().ButtonFilter, viewer.form().Grid3},
                                std::pair{viewer.form().ButtonFilterScan, viewer.form().Grid2}}) {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(filter));
        EXPECT_TRUE(onTheScreen(filter));
        const auto shown = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        EXPECT_TRUE(hidden(grid).isEmpty()) << grid->objectName().toStdString() << ": the filter at "
                                            << shown(filter->frameGeometry()) << " over " << shown(hidden(grid))
                                            << "; the viewer at " << shown(viewer.frameGeometry()) << ", the screen "
                                            << shown(filter->screen()->availableGeometry());
        filter->hide();
    }
    viewer.reject();
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}

// On a 1024 x 768 screen every window opens inside it, near what opened it.
TEST_F(WindowPlacesTest, OnASmallScreenEveryWindowOpensInsideIt)
{
    if (QGuiApplication::primaryScreen()->size() != QSize(1024, 768))
        GTEST_SKIP() << "runs on its own 1024 x 768 X screen (small_screen_tests)";
    const auto program = start();
    EXPECT_TRUE(onTheScreen(program->wMenuWMS.get()));
    TwDocumenteWMS &browser = openBrowser(*program);
    EXPECT_TRUE(onTheScreen(&browser));
    browser.form().DateEdit1->setDate(QDate(2024, 5, 8));
    QTest::mouseClick(browser.form().Button1, Qt::LeftButton);

    const auto opened = [](QWidget *window) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << window->objectName().toStdString();
        return window;
    };
    QTest::mouseClick(browser.form().ButtonFilter, Qt::LeftButton);
    QWidget *filter = opened(program->mFilterDs.get());
    EXPECT_TRUE(onTheScreen(filter));
    filter->hide();

    QTest::mouseClick(browser.form().ButtonVeziScanari, Qt::LeftButton);
    EXPECT_TRUE(onTheScreen(opened(program->wVeziScanari.get())));
    program->wVeziScanari->reject();

    QTest::mouseClick(browser.form().ButtonAnalizaLivrari, Qt::LeftButton);
    TwWmsXqAnalizaLivrari &analysis = *program->wWmsXqAnalizaLivrari;
    EXPECT_TRUE(onTheScreen(opened(&analysis)));
    QTest::mouseClick(analysis.form().Button1, Qt::LeftButton);
    QTest::mouseClick(analysis.form().ButtonExport, Qt::LeftButton);
    EXPECT_TRUE(onTheScreen(opened(program->wExportDataSet.get())));
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
}
