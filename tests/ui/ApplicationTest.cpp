#include "data/Error.h"
#include "support/TestServices.h"
#include "ui/WmsApplication.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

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
