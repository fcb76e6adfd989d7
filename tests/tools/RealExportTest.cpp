// An export cancelled as the store keeper does it: a click, through the X
// server (Xvfb, clicked with XTest through xdotool), on the Cancel of the
// progress window that a long xlsx export shows.
#include "data/pg/ResultSet.h"
#include "login/u_dmCon.h"
#include "support/XInput.h"
#include "support/EventProbe.h"
#include "support/TempFolder.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "tools/u_wExportDataSet.h"
#include "ui_u_wExportDataSet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wms;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


class RealExportTest : public ::testing::Test {
protected:
    RealExportTest()
    {
        testServices().clear();
        testServices().documents = folder.path();
        many.open();
        few.open();
    }

    // Shows the export window for these rows, active, with xlsx chosen.
    void showFor(DataSet &rows, const QString &path)
    {
        testServices().saveAnswer = path;
        exporter.showFor(nullptr, &rows, QStringLiteral("ExportScanari"));
        exporter.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&exporter));
        exporter.form().RadioButtonXlsx->setChecked(true);
    }

    QTemporaryDir folder, scratchRoot;
    const TmpDir tmpDir{scratchRoot.path()};
    ScratchDatabase db;
    TdmCon dm{companySettings(db), testApplicationKey()};
    // Enough rows that the workbook takes seconds to build.
    ResultSet many{&dm.conTez, QStringLiteral("select i as id, 'ART' || lpad((i % 5000)::text, 6, '0') as cod, "
                                              "'Articol de test ' || i as denumire, i / 8.0 as cant, "
                                              "date '2024-01-01' + i % 365 as data_doc "
                                              "from generate_series(1, 300000) i")};
    ResultSet few{&dm.conTez, QStringLiteral("select * from (values (1, 'a'), (2, 'b'), (3, 'c')) as v(id, cod)")};
    TwExportDataSet exporter{testServices()};
};

} // namespace

// Cancel, clicked once the progress window shows: the window goes, no box,
// the earlier file as it was, nothing left beside it nor in the temporary
// folder once the writer has stopped; and the next export is written.
TEST_F(RealExportTest, AClickOnCancelStopsALongXlsxExportAndWritesNothing)
{
    const QString target = folder.filePath(QStringLiteral("scans.xlsx"));
    showFor(few, target);
    QTest::mouseClick(exporter.form().ButtonLocatieFisier, Qt::LeftButton);
    ASSERT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
    const QByteArray before = readFile(target);
    ASSERT_FALSE(before.isEmpty());

    testServices().clear();
    showFor(many, target);
    QString shown;
    QElapsedTimer sinceCancel;
    const auto cancel = once(
        [] {
            QProgressDialog *p = visibleProgressWindow();
            return p && p->windowHandle()->isExposed() && p->isActiveWindow();
        },
        [&] {
            QProgressDialog *p = visibleProgressWindow();
            shown = p->labelText();
            sinceCancel.start();
            clickAt(p->findChild<QPushButton *>());
        });
    QElapsedTimer exporting;
    exporting.start();
    QTest::mouseClick(exporter.form().ButtonLocatieFisier, Qt::LeftButton); // returns once cancelled
    const qint64 took = exporting.elapsed();

    ASSERT_TRUE(sinceCancel.isValid()) << "no progress window within " << took << " ms";
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Se scriu datele (scans.xlsx)..."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("randuri scrise"))) << shown.toStdString();
    EXPECT_EQ(visibleProgressWindow(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(testServices().messages.isEmpty());
    // The writer stops within a few thousand rows, where the whole workbook
    // takes seconds; what it leaves is gone then.
    EXPECT_TRUE(QTest::qWaitFor([] { return readThreadCount() == 0; }, 10000));
    EXPECT_LT(sinceCancel.elapsed(), 1500);
    EXPECT_EQ(readFile(target), before);
    EXPECT_EQ(entries(folder.path()), QStringList{QStringLiteral("scans.xlsx")});
    EXPECT_EQ(entries(QDir::tempPath()), QStringList());

    const QString next = folder.filePath(QStringLiteral("next.xlsx"));
    showFor(few, next);
    clickAt(exporter.form().ButtonLocatieFisier);
    EXPECT_TRUE(QTest::qWaitFor([] { return !testServices().messages.isEmpty(); }, 5000));
    EXPECT_EQ(testServices().messages, QStringList{QStringLiteral("Datele au fost exportate.")});
    EXPECT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(readFile(next).isEmpty());
    EXPECT_EQ(entries(folder.path()), QStringList({QStringLiteral("next.xlsx"), QStringLiteral("scans.xlsx")}));
    EXPECT_EQ(entries(QDir::tempPath()), QStringList());
    exporter.hide();
}
