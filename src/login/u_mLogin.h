#pragma once

#include "data/dataset/MemTable.h"
#include "login/Login.h"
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

// The login window, shown modally by the menu. It fetches the missing sound
// files, restores the company and user of the last attempt, remembers each
// attempt and logs the user in to the application of applicationKey.
class TmLogin : public QDialog {
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;
    static const QStringList soundFiles;

    TmLogin(TdmCon &dmCon, wms::Services &services, const QString &soundBaseUrl, const QString &applicationKey,
            QWidget *parent = nullptr);
    ~TmLogin() override;

    Ui::TmLogin &form() { return *ui; }

    wms::MemTable dsLogin;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Button1Click();
    QString fetchMissingSounds(bool &unreachable);
    QString fetchSound(const QString &fileName, bool &unreachable);
    QString homePath(const QString &fileName) const;

    std::unique_ptr<Ui::TmLogin> ui;
    Login login_;
    wms::Services &services_;
    QString soundBaseUrl_;
    std::unique_ptr<wms::FieldLink> LinkControlToField1, LinkControlToField2;
};
