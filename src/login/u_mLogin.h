#pragma once

#include "data/MemTable.h"
#include "data/ResultSet.h"
#include "ui/FieldLink.h"

#include <QDialog>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TmLogin;
}

// "http" when the server address holds 8080 anywhere, otherwise "https".
QString jasProtocolFor(const QString &jasIp);

// The login window, shown modally by the menu. It fetches the missing sound
// files, restores the company and user of the last attempt, and logs the user
// in through the registry and the company database.
class TmLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    static const QStringList soundFiles;

    TmLogin(TdmCon &dmCon, wms::Services &services, const QString &soundBaseUrl, QWidget *parent = nullptr);
    ~TmLogin() override;

    Ui::TmLogin &form() { return *ui; }

    wms::MemTable dsLogin;
    wms::ResultSet dsTezMobil;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Button1Click();
    void fetchSound(const QString &fileName);
    void closeLoginResultSets();
    QString homePath(const QString &fileName) const;

    std::unique_ptr<Ui::TmLogin> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
    QString soundBaseUrl_;
    std::unique_ptr<wms::FieldLink> LinkControlToField1, LinkControlToField2;
};
