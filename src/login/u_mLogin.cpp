#include "login/u_mLogin.h"

#include "data/Error.h"
#include "login/u_dmCon.h"
#include "ui/Services.h"
#include "ui_u_mLogin.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QShowEvent>

using namespace wms;

const QStringList TmLogin::soundFiles{QStringLiteral("beepERR.mp3"), QStringLiteral("beepOK.mp3"),
                                      QStringLiteral("beepGata.mp3")};

QString jasProtocolFor(const QString &jasIp)
{
    return jasIp.contains(QLatin1String("8080")) ? QStringLiteral("http") : QStringLiteral("https");
}

TmLogin::TmLogin(TdmCon &dmCon, Services &services, const QString &soundBaseUrl, QWidget *parent)
    : QDialog(parent),
      dsLogin({textField("company", 200), textField("userName", 200)}),
      dsTezMobil(&dmCon.conTezMob, QStringLiteral("select *\nfrom m_firma\nwhere nume_firma = :pNumeFirma\n;"),
                 {textField("nume_firma", 200, true), field("ip", FieldKind::LongText),
                  field("port", FieldKind::Integer), field("db_name", FieldKind::LongText),
                  field("activ", FieldKind::Boolean)}),
      ui(std::make_unique<Ui::TmLogin>()),
      dmCon_(dmCon),
      services_(services),
      soundBaseUrl_(soundBaseUrl)
{
    ui->setupUi(this);
    setModal(true);
    dsTezMobil.declareParam(QStringLiteral("pNumeFirma"), FieldKind::Text);
    dsTezMobil.setReadOnly(true);
    LinkControlToField1 = std::make_unique<FieldLink>(ui->Edit1, &dsLogin, QStringLiteral("company"));
    LinkControlToField2 = std::make_unique<FieldLink>(ui->Edit2, &dsLogin, QStringLiteral("userName"));
    connect(ui->Button1, &QPushButton::clicked, this, &TmLogin::Button1Click);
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
        FormShow();
    }
}

void TmLogin::FormShow()
{
    for (const QString &name : soundFiles)
        if (!QFile::exists(homePath(name)))
            fetchSound(name);
    const QString saved = homePath(QStringLiteral("tezmob.json"));
    if (QFile::exists(saved))
        dsLogin.loadFromFile(saved);
    dsLogin.open();
}

// The file appears only once the whole body of a successful response is in,
// so a failed fetch leaves nothing behind and the next showing tries again.
void TmLogin::fetchSound(const QString &fileName)
{
    const QUrl url(soundBaseUrl_ + QStringLiteral("/tezSounds/") + fileName);
    const HttpResult reply = services_.httpGet(url);
    if (!reply.ok()) {
        QString why = reply.error;
        if (reply.status != 0 && (reply.status < 200 || reply.status > 299))
            why = QStringLiteral("HTTP status %1").arg(reply.status);
        throw Error(QStringLiteral("%1: %2").arg(url.toDisplayString(), why));
    }
    QSaveFile file(homePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void TmLogin::closeLoginResultSets()
{
    if (dmCon_.dsAplicatieMob.isOpen())
        dmCon_.dsAplicatieMob.close();
    if (dmCon_.dsEmitent.isOpen())
        dmCon_.dsEmitent.close();
    dsTezMobil.close();
    dmCon_.dsEu.close();
}

void TmLogin::Button1Click()
{
    TdmCon &dm = dmCon_;
    const QString company = ui->Edit1->text();
    const QString user = ui->Edit2->text();
    const QString password = ui->Edit3->text();
    const QString applicationKey = QCoreApplication::applicationName();

    // 1. The attempt is remembered before any check: both edits as they
    // stand, also one not yet left (Enter pressed in it).
    if (dsLogin.isEmpty())
        dsLogin.append();
    else
        dsLogin.edit();
    dsLogin.setValue(QStringLiteral("company"), company);
    dsLogin.setValue(QStringLiteral("userName"), user);
    dsLogin.post();
    dsLogin.saveToFile(homePath(QStringLiteral("tezmob.json")));

    // 2. Passwords cross the network.
    dm.secureConnections();

    dm.glNumeFirma = company;
    dsTezMobil.setParam(QStringLiteral("pNumeFirma"), company);
    dsTezMobil.open();

    // From here on the closing step runs on every exit, success or failure.
    struct ClosingStep {
        TmLogin *login;
        ~ClosingStep() { login->closeLoginResultSets(); }
    } closing{this};

    if (dsTezMobil.isEmpty())
        throw Error(QStringLiteral("Companie inexistenta"));

    dm.conTez.setServer(dsTezMobil.value(QStringLiteral("ip")).toString());
    dm.conTez.setPort(dsTezMobil.value(QStringLiteral("port")).toInt());
    dm.conTez.setDatabase(dsTezMobil.value(QStringLiteral("db_name")).toString());

    dm.dsEmitent.close();
    dm.dsEmitent.setParam(QStringLiteral("pEmitent"), user);
    dm.dsEmitent.setParam(QStringLiteral("pP"), password);
    dm.dsEmitent.open();
    if (dm.dsEmitent.isEmpty())
        throw Error(QStringLiteral("User, Password eronate"));

    dm.glEuPL = dm.dsEmitent.value(QStringLiteral("eu_punct_lucru")).toString();
    dm.glEuPOS = dm.dsEmitent.value(QStringLiteral("cod_casier_pos")).toString();
    dm.glEuDaNuModifDataListare = dm.dsEmitent.value(QStringLiteral("da_nu_modif_data_listare")).toBool();
    dm.glEuMagSursaDefault = dm.dsEmitent.value(QStringLiteral("magazie_sursa_default")).toString();
    dm.glDaNuEmisCalculator = dm.dsEmitent.value(QStringLiteral("da_nu_fact_pe_calc")).toBool();

    dm.dsAplicatieMob.close();
    dm.dsAplicatieMob.setParam(QStringLiteral("pAplicatieMob"), applicationKey);
    dm.dsAplicatieMob.open();
    if (dm.dsAplicatieMob.isEmpty())
        throw Error(QStringLiteral("Aplicatia ") + applicationKey + QStringLiteral(" nu este disponibila"));

    dm.dsAplicatieMobEmitent.close();
    dm.dsAplicatieMobEmitent.setParam(QStringLiteral("pAplicatieMob"), applicationKey);
    dm.dsAplicatieMobEmitent.setParam(QStringLiteral("pEmitent"), user);
    dm.dsAplicatieMobEmitent.open();
    dm.glUserRol = dm.dsAplicatieMobEmitent.value(QStringLiteral("rol")).toString();
    dm.dsAplicatieMobEmitent.close();

    // Only the two sibling applications require a role.
    const bool roleRequired = applicationKey.compare(QLatin1String("wSmsKasbel"), Qt::CaseInsensitive) == 0
                              || applicationKey.compare(QLatin1String("mWmsTEZ"), Qt::CaseInsensitive) == 0;
    if (roleRequired && dm.glUserRol.isEmpty())
        throw Error(QStringLiteral("Aplicatia ") + applicationKey + QStringLiteral(", emitent ") + user
                    + QStringLiteral(", nu are rol definit."));

    dm.glProfi_company = dsTezMobil.value(QStringLiteral("nume_firma")).toString();
    dm.glProfi_userName = user;
    dm.glUser = user;
    dm.glUserPass = password;

    if (dm.dsEu.isOpen())
        dm.dsEu.refresh();
    else
        dm.dsEu.open();
    dm.glJasIP = dm.dsEu.value(QStringLiteral("jas_ip")).toString();
    dm.glJasProtocol = jasProtocolFor(dm.glJasIP);

    dm.writeLoginAudit(applicationKey);

    ui->Edit3->clear();
    done(mrOk);
}
