#include "login/u_mLogin.h"

#include "data/dataset/WholeFile.h"
#include "data/table/Error.h"
#include "ui/FitToTexts.h"
#include "ui/Handlers.h"
#include "ui/Services.h"
#include "ui_u_mLogin.h"

#include <QFile>
#include <QShowEvent>

using namespace wms;

const QStringList TmLogin::soundFiles{QStringLiteral("beepERR.mp3"), QStringLiteral("beepOK.mp3"),
                                      QStringLiteral("beepGata.mp3")};

TmLogin::TmLogin(TdmCon &dmCon, Services &services, const QString &soundBaseUrl, const QString &applicationKey,
                 QWidget *parent)
    : QDialog(parent),
      dsLogin({textField("company", 200), textField("userName", 200)}),
      ui(std::make_unique<Ui::TmLogin>()),
      login_(dmCon, applicationKey),
      services_(services),
      soundBaseUrl_(soundBaseUrl)
{
    ui->setupUi(this);
    fitToTexts(this);
    setModal(true);
    LinkControlToField1 = std::make_unique<FieldLink>(ui->Edit1, &dsLogin, QStringLiteral("company"));
    LinkControlToField2 = std::make_unique<FieldLink>(ui->Edit2, &dsLogin, QStringLiteral("userName"));
    connectHandler(ui->Button1, &QPushButton::clicked, this, &TmLogin::Button1Click);
}

TmLogin::~TmLogin() = default;

QString TmLogin::homePath(const QString &fileName) const
{
    return services_.homeFolder() + QLatin1Char('/') + fileName;
}

void TmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        move(0, 0); // the designed position: the screen's top left corner
        ui->Edit3->setFocus();
        runHandler([this] { FormShow(); });
    }
}

// Sounds that could not be fetched and a saved login that could not be read
// are said once, after dsLogin is open: the window must stay usable without
// them, or every press of Login would fail.
void TmLogin::FormShow()
{
    QStringList failures;
    bool serverSilent = false;
    const QString soundFailure = fetchMissingSounds(serverSilent);
    if (!soundFailure.isEmpty())
        failures << soundFailure;
    const QString saved = homePath(QStringLiteral("tezmob.json"));
    try {
        if (QFile::exists(saved))
            dsLogin.loadFromFile(saved);
    } catch (const Error &e) {
        failures << e.message();
    }
    dsLogin.open();
    if (!failures.isEmpty())
        throw Error(failures.join(QLatin1Char('\n')), serverSilent ? ErrorKind::Network : ErrorKind::File);
}

// What failed, one line a file; empty when every sound is in place. A server
// that answers is asked for each missing file; once one gets no answer at
// all, the rest would only wait on the same dead server, so they are left
// to the next showing.
QString TmLogin::fetchMissingSounds(bool &unreachable)
{
    QStringList failures;
    for (const QString &name : soundFiles) {
        if (QFile::exists(homePath(name)))
            continue;
        QString failure;
        try {
            failure = fetchSound(name, unreachable);
        } catch (const Error &e) {
            if (!e.isCancelled())
                throw;
            break; // the user stopped the downloads: the next showing tries again
        }
        if (!failure.isEmpty())
            failures << failure;
        if (unreachable)
            break;
    }
    return failures.join(QLatin1Char('\n'));
}

// Why the file is not in place, empty when it is; unreachable when no
// response came. The file appears only once the whole body of a successful
// response is in, so a failed fetch leaves nothing behind and the next
// showing tries again.
QString TmLogin::fetchSound(const QString &fileName, bool &unreachable)
{
    const QUrl url(soundBaseUrl_ + QStringLiteral("/tezSounds/") + fileName);
    const HttpResult reply = services_.httpGet(url);
    if (!reply.ok()) {
        unreachable = reply.status == 0;
        QString why = reply.error;
        if (reply.status != 0 && (reply.status < 200 || reply.status > 299))
            why = QStringLiteral("HTTP status %1").arg(reply.status);
        return QStringLiteral("%1: %2").arg(url.toDisplayString(), why);
    }
    try {
        writeWholeFile(homePath(fileName), reply.body);
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

void TmLogin::Button1Click()
{
    // The attempt is remembered before any check: both edits as they stand,
    // also one not yet left (Enter pressed in it).
    const QString company = ui->Edit1->text();
    const QString user = ui->Edit2->text();
    if (dsLogin.isEmpty())
        dsLogin.append();
    else
        dsLogin.edit();
    dsLogin.setValue(QStringLiteral("company"), company);
    dsLogin.setValue(QStringLiteral("userName"), user);
    dsLogin.post();
    dsLogin.saveToFile(homePath(QStringLiteral("tezmob.json")));

    login_.logIn(company, user, ui->Edit3->text());

    ui->Edit3->clear();
    done(mrOk);
}
