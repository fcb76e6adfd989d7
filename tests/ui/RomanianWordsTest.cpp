/*
 * Checks that Qt's own dialogs show the program's Romanian words and that a failure to reach the
 * server opens with one Romanian sentence. Small helpers find a shown modal widget of a given
 * type, read a file dialog's texts by the object names Qt gives its children, and compare those
 * texts with an expected list entry by entry. The save dialog and its overwrite question are read
 * and answered by callbacks handed to once before the call that opens them. A port that nothing
 * listens on stands in for a server that does not answer.
 */
#include "config/Settings.h"
#include "data/table/Error.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "login/u_mLogin.h"
#include "support/EventProbe.h"
#include "support/TestDb.h"
#include "support/TestProgram.h"
#include "support/TestServices.h"
#include "ui/Handlers.h"
#include "ui/WmsApplication.h"
#include "ui_u_mLogin.h"
#include "ui_u_wDocumenteWMS.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace wms;

// Every test runs under ro_RO.UTF-8 (tests/CMakeLists.txt), so the
// application object starts with the program's Romanian words for Qt's dialogs.

namespace {

// Casts the running application without a check, so these tests need it to be a WmsApplication.
WmsApplication &application() { return *qobject_cast<WmsApplication *>(QCoreApplication::instance()); }

// Gives the active modal widget only when it is of the asked type and visible, else nullptr, so a
// caller can wait for one kind of dialog to come up.
template <class Widget>
Widget *shownModal()
{
    auto *w = qobject_cast<Widget *>(QApplication::activeModalWidget());
    return w && w->isVisible() ? w : nullptr;
}

// Where a text was read, as a label for the failure message, and the text read there.
struct Seen {
    std::string what;
    QString text;
};

// What Qt's file dialog shows in its widgets, by the names Qt gives them.
std::vector<Seen> fileDialogTexts(QFileDialog &dialog)
{
    // The entries come in a fixed order: title, the accept and reject buttons, three labels, the
    // tooltips of six tool buttons, four actions, then the column titles. expectTexts relies on
    // that order because it compares by position.
    std::vector<Seen> seen{{"title", dialog.windowTitle()}};
    const QDialogButtonBox *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    for (const auto &[role, what] : {std::pair{QDialogButtonBox::AcceptRole, "accept"}, {QDialogButtonBox::RejectRole, "reject"}})
        for (QAbstractButton *b : buttons->buttons())
            if (buttons->buttonRole(b) == role)
                seen.push_back({what, b->text()});
    for (const char *label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        seen.push_back({label, dialog.findChild<QLabel *>(QLatin1String(label))->text()});
    for (const char *button : {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton", "detailModeButton"})
        seen.push_back({button, dialog.findChild<QToolButton *>(QLatin1String(button))->toolTip()});
    for (const char *action : {"qt_rename_action", "qt_delete_action", "qt_show_hidden_action", "qt_new_folder_action"})
        seen.push_back({action, dialog.findChild<QAction *>(QLatin1String(action))->text()});
    // The column titles are taken from the tree view's header, which is why the caller switches
    // the dialog to its detail view first.
    const QHeaderView *header = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))->header();
    for (int c = 0; c < header->count(); ++c)
        seen.push_back({"column " + std::to_string(c), header->model()->headerData(c, Qt::Horizontal).toString()});
    return seen;
}

void expectTexts(const std::vector<Seen> &seen, const std::vector<std::pair<std::string, const char *>> &expected)
{
    // The sizes are compared first, so a missing or extra entry stops the test before either
    // vector is indexed past its end.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].what, expected[i].first);
        EXPECT_EQ(seen[i].text.toStdString(), expected[i].second) << seen[i].what;
    }
}

// Listens on a port the system picks and returns its number; the server closes when probe goes out
// of scope, so a later connection to that port finds no one listening.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when probe goes
}

} // namespace

// The save dialog the export asks through (the program's Services, not the
// tests' recording ones), and its question when the file is there already.
TEST(RomanianWords, TheSaveDialogAndItsOverwriteQuestionAreRomanian)
{
    QTemporaryDir folder;
    // The file exists before the save, so choosing its name brings up the overwrite question.
    const QString existing = folder.filePath(QStringLiteral("scans.csv"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    std::vector<Seen> dialogTexts, questionTexts;
    std::unique_ptr<QTimer> answer;
    // When the file dialog comes up, its texts are read and a second watch is armed for the
    // overwrite question, then the name is entered. The watch must come before the Return, since
    // the question opens while that key is being handled.
    const auto look = once([] { return shownModal<QFileDialog>() != nullptr; }, [&] {
        QFileDialog &dialog = *shownModal<QFileDialog>();
        dialog.setViewMode(QFileDialog::Detail); // the columns' names too
        dialogTexts = fileDialogTexts(dialog);
        answer = once([] { return shownModal<QMessageBox>() != nullptr; }, [&] {
            QMessageBox &box = *shownModal<QMessageBox>();
            questionTexts = {{"title", box.windowTitle()},
                             {"text", box.text()},
                             {"yes", box.button(QMessageBox::Yes)->text()},
                             {"no", box.button(QMessageBox::No)->text()}};
            // Answering Yes lets the dialog accept the existing file, which is what the check on
            // chosen expects.
            box.button(QMessageBox::Yes)->click();
        });
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("scans.csv")); // typed, the completer's list would take the Enter
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog.isVisible()) // no question came: the test fails below instead of waiting here
            dialog.reject();
    });
    // The program's own Services, so the real dialog and question appear rather than the test
    // services' recordings.
    Services desktop;
    const std::optional<QString> chosen =
        desktop.saveFileName(nullptr, folder.filePath(QStringLiteral("exportDate.csv")), QStringLiteral("*.csv"));

    // In the order fileDialogTexts reads them; an ampersand marks the letter underlined for the
    // mnemonic.
    expectTexts(dialogTexts, {{"title", "Salveaza ca"},
                              {"accept", "&Salveaza"},
                              {"reject", "Anuleaza"},
                              {"lookInLabel", "Cauta in:"},
                              {"fileNameLabel", "&Nume fisier:"},
                              {"fileTypeLabel", "Fisiere de tipul:"},
                              {"backButton", "Inapoi"},
                              {"forwardButton", "Inainte"},
                              {"toParentButton", "Dosarul parinte"},
                              {"newFolderButton", "Dosar nou"},
                              {"listModeButton", "Lista"},
                              {"detailModeButton", "Detalii"},
                              {"qt_rename_action", "&Redenumeste"},
                              {"qt_delete_action", "&Sterge"},
                              {"qt_show_hidden_action", "Arata fisierele &ascunse"},
                              {"qt_new_folder_action", "Dosar &nou"},
                              {"column 0", "Nume"},
                              {"column 1", "Marime"},
                              {"column 2", "Tip"},
                              {"column 3", "Data modificarii"}});
    expectTexts(questionTexts, {{"title", "Salveaza ca"},
                                {"text", "scans.csv exista deja.\nDoriti sa il inlocuiti?"},
                                {"yes", "&Da"},
                                {"no", "&Nu"}});
    // Canonical paths are compared, so two spellings of the same file, such as one through a
    // symbolic link, still match.
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
}

TEST(RomanianWords, MessageBoxButtonsAreRomanian)
{
    // Each standard button paired with the text it should show; OK is the same in both languages.
    const std::pair<QMessageBox::StandardButton, const char *> cases[] = {
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Save, "Salveaza"},
        {QMessageBox::SaveAll, "Salveaza tot"},
        {QMessageBox::Open, "Deschide"},
        {QMessageBox::Yes, "&Da"},
        {QMessageBox::YesToAll, "Da la &toate"},
        {QMessageBox::No, "&Nu"},
        {QMessageBox::NoToAll, "Nu la t&oate"},
        {QMessageBox::Abort, "Abandoneaza"},
        {QMessageBox::Retry, "Reincearca"},
        {QMessageBox::Ignore, "Ignora"},
        {QMessageBox::Close, "Inchide"},
        {QMessageBox::Cancel, "Anuleaza"},
        {QMessageBox::Discard, "Renunta"},
        {QMessageBox::Help, "Ajutor"},
        {QMessageBox::Apply, "Aplica"},
        {QMessageBox::Reset, "Reseteaza"},
        {QMessageBox::RestoreDefaults, "Valorile implicite"},
    };
    // All the buttons sit in one box, and each is then looked up by its standard value.
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"));
    for (const auto &[button, text] : cases)
        box.addButton(button);
    box.show();
    for (const auto &[button, text] : cases)
        EXPECT_EQ(box.button(button)->text().toStdString(), text);
}

// The translation follows the locale's language; under any other Qt's own
// words stay. Switched here and back for the other tests.
TEST(RomanianWords, OnlyARomanianLocaleTranslatesQtsDialogs)
{
    struct Case {
        QLocale locale;
        bool translated;
        const char *yes, *fileName;
    };
    // English and German both keep Qt's texts, while Romanian is translated for Moldova as well as
    // for Romania, so the choice goes by language, not by country.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), false, "&Yes", "File &name:"},
        {QLocale(QLocale::German, QLocale::Germany), false, "&Yes", "File &name:"},
        {QLocale(QLocale::Romanian, QLocale::Moldova), true, "&Da", "&Nume fisier:"},
        {QLocale(QLocale::Romanian, QLocale::Romania), true, "&Da", "&Nume fisier:"},
    };
    WmsApplication &app = application();
    // Restores the translation for the system locale when the test ends, so the tests after it
    // still see Romanian words.
    const auto back = qScopeGuard([&] { app.translateQtDialogs(QLocale::system()); });
    for (const Case &c : cases) {
        const std::string name = c.locale.name().toStdString();
        // translateQtDialogs reports whether it translated. The box and the dialog are built after
        // the call, so they pick up the words it has just set.
        EXPECT_EQ(app.translateQtDialogs(c.locale), c.translated) << name;
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), c.yes) << name;
        QFileDialog dialog;
        // A non-native dialog is the one built from Qt's widgets, so its fileNameLabel can be
        // found by name.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text().toStdString(), c.fileName) << name;
    }
}

// Only a server that cannot be reached or a lost link gets the sentence; the
// program's own messages and the server's refusals stay as they are.
TEST(RomanianWords, ANetworkFailureStartsWithOneRomanianSentence)
{
    // Each case gives the kind and message of an error and the box text expected. For example, a
    // Network error with "timeout expired" gives the sentence, a newline, then "timeout expired."
    // Every kind gets a closing full stop, but only Network gets the sentence.
    const std::tuple<ErrorKind, const char *, const char *> cases[] = {
        {ErrorKind::Network, "server closed the connection unexpectedly",
         "Serverul nu raspunde.\nserver closed the connection unexpectedly."},
        {ErrorKind::Network, "timeout expired", "Serverul nu raspunde.\ntimeout expired."},
        {ErrorKind::Input, "User, Password eronate", "User, Password eronate."},
        {ErrorKind::Server, "permission denied for table doc", "permission denied for table doc."},
        {ErrorKind::File, "scans.csv: Permission denied", "scans.csv: Permission denied."},
    };
    for (const auto &[kind, message, shown] : cases) {
        // Clears what earlier cases recorded, so the join sees only this case's box.
        testServices().clear();
        QPushButton button(QStringLiteral("Cauta"));
        const Error error(QString::fromUtf8(message), kind);
        // The handler throws the error on click, and the test expects it to arrive, formatted, as
        // the only entry in testServices().errors.
        connectHandler(&button, &QPushButton::clicked, &button, [error] { throw error; });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(testServices().errors.join(u'|').toStdString(), shown);
    }
}

// A real server that does not answer, at the two places a store keeper meets
// it first: the login (the registry) and "Cauta" in the browser (the company).
// The box keeps libpq's own text after the sentence.
TEST(RomanianWords, AServerThatDoesNotAnswerIsSaidInRomanianWithLibpqsText)
{
    const quint16 port = closedPort();
    // The test server's settings for a database, but pointed at the port nobody listens on.
    const auto unreachable = [port](const QString &database) {
        ConnectionSettings s = testServer(database);
        s.port = port;
        return s;
    };
    // Expects exactly one box: the sentence first, then libpq's text naming the port and the
    // refused connection.
    const auto expectNetworkBox = [port](const char *where) {
        ASSERT_EQ(testServices().errors.size(), 1) << where;
        const QString box = testServices().errors[0];
        EXPECT_TRUE(box.startsWith(QLatin1String("Serverul nu raspunde.\n"))) << where << ": " << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("port %1 failed").arg(port))) << where << ": " << box.toStdString();
        EXPECT_TRUE(box.contains(QLatin1String("Connection refused"))) << where << ": " << box.toStdString();
    };

    {
        QTemporaryDir home;
        // The login's sound files exist, empty, in a temporary home that testServices() is then
        // pointed at.
        for (const QString &name : TmLogin::soundFiles) {
            QFile sound(home.filePath(name));
            ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        }
        testServices().clear();
        testServices().home = home.path();
        // No settings file is read from this path; the connection under test is set by hand right
        // after.
        Settings settings = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
        settings.conTezMob = unreachable(QStringLiteral("tez_mob"));
        settings.conTezMob.sslMode = QStringLiteral("disable");
        TdmCon dm(settings, testApplicationKey());
        // The login's address points at the same closed port.
        TmLogin login(dm, testServices(), QStringLiteral("https://127.0.0.1:%1").arg(port), testApplicationKey());
        login.open();
        // Opening the login must show nothing, so the one box checked later can come only from the
        // click.
        ASSERT_TRUE(testServices().errors.isEmpty()) << testServices().errors.join(u'|').toStdString();
        login.form().Edit1->setText(QStringLiteral("ACME"));
        login.form().Edit2->setText(QStringLiteral("ana"));
        login.form().Edit3->setText(QStringLiteral("s3cret"));
        // The click is what makes the login connect, so it should fail with one network box while
        // the login stays open.
        QTest::mouseClick(login.form().Button1, Qt::LeftButton);
        expectNetworkBox("login");
        EXPECT_TRUE(login.isVisible());
        login.reject();
    }
    {
        Settings settings = Settings::load(QStringLiteral("/nonexistent/wWmsXQ.ini"));
        // Only the company connection is unreachable here; the browser meets it at its first
        // search.
        settings.conTez = unreachable(QStringLiteral("tez1"));
        TdmCon dm(settings, testApplicationKey());
        setWorkPoint(dm, QStringLiteral("PL1"));
        testServices().clear();
        TwDocumenteWMS browser(dm, testServices());
        browser.show();
        QTest::mouseClick(browser.form().Button1, Qt::LeftButton); // "Cauta"
        expectNetworkBox("Cauta");
        browser.hide();
    }
}
