#include "data/table/Error.h"
#include "data/table/TextForms.h"
#include "support/TestServices.h"
#include "ui/WmsApplication.h"

#include <QPushButton>
#include <QTest>
#include <clocale>
#include <gtest/gtest.h>
#ifndef Q_OS_WIN
#include <langinfo.h>
#endif

using namespace wms;

TEST(Application, FullStopOnlyAfterACharacterCodedAboveIt)
{
    const std::pair<const char *, const char *> cases[] = {
        {"User, Password eronate", "User, Password eronate."},
        {"Companie inexistenta", "Companie inexistenta."},
        {"Acest tip de document nu se listeaza !", "Acest tip de document nu se listeaza !"},
        {"Aplicatia X, emitent Y, nu are rol definit.", "Aplicatia X, emitent Y, nu are rol definit."},
        {"Apasati butonul \"Cauta\"", "Apasati butonul \"Cauta\""},
        {"Extensie necunoscuta=", "Extensie necunoscuta=."},
        {"port 5432", "port 5432."},
        {"(x)", "(x)"},
        {"ends in a slash/", "ends in a slash/."},
        {"ends in a comma,", "ends in a comma,"},
        {"Țară", "Țară."},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(withFullStop(QString::fromUtf8(in)).toStdString(), out) << in;
}

TEST(Application, KeyFollowsTheProgramFileName)
{
    const std::pair<const char *, const char *> cases[] = {
        {"C:\\Program Files\\tez\\wWmsXQ.exe", "wwmsxq"},
        {"/opt/tez/wWmsXQ", "wwmsxq"},
        {"/opt/tez/mWmsTEZ.v2.exe", "mwmstez"},
        {"/opt/tez/WSMSKASBEL", "Wsmskasbel"}, // the first character stays as it is
        {"/opt/tez/x", "x"},
    };
    for (const auto &[file, key] : cases)
        EXPECT_EQ(applicationKeyFromFile(QString::fromUtf8(file)).toStdString(), key) << file;
}

TEST(Application, HandlerErrorIsShownAndTheWindowStays)
{
    testServices().clear();
    QPushButton button(QStringLiteral("Cauta"));
    QObject::connect(&button, &QPushButton::clicked, [] { throw Error(QStringLiteral("Companie inexistenta")); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(testServices().errors, QStringList{QStringLiteral("Companie inexistenta.")});
    EXPECT_TRUE(button.isVisible());
    QTest::mouseClick(&button, Qt::LeftButton); // and it still works
    EXPECT_EQ(testServices().errors.size(), 2);
}

// Every test runs with LC_ALL=ro_RO.UTF-8 (tests/CMakeLists.txt). Without that
// locale generated the C library quietly falls back to C: this fails instead.
TEST(Application, TheSuiteRunsUnderTheRomanianLocaleAndFilesGetTheCLibrarysNumbers)
{
    EXPECT_EQ(qEnvironmentVariable("LC_ALL").toStdString(), "ro_RO.UTF-8");
#ifdef Q_OS_WIN
    // Wine makes the user's Windows locale of it.
    EXPECT_EQ(QLocale::system().name().toStdString(), "ro_RO");
#else
    const locale_t fromEnvironment = newlocale(LC_ALL_MASK, "", nullptr);
    ASSERT_NE(fromEnvironment, nullptr) << "ro_RO.UTF-8 is not generated: scripts/setup does it";
    EXPECT_STREQ(nl_langinfo_l(RADIXCHAR, fromEnvironment), ",");
    EXPECT_STREQ(nl_langinfo_l(D_FMT, fromEnvironment), "%d.%m.%Y");
    freelocale(fromEnvironment);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "ro_RO.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "ro_RO.UTF-8");
#endif

    // The application prints numbers as C does where a C library writes them
    // into a file, and shows them to the user in Romanian.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(QLocale().name().toStdString(), "ro_RO");
    EXPECT_EQ(formatFloat(1234567.5).toStdString(), "1234567,5");
    EXPECT_EQ(formatDate(QDate(2024, 2, 29)).toStdString(), "29.02.2024");
}
