#pragma once

#include <QDialog>
#include <memory>

class TdmCon;
namespace wms {
class Services;
}
namespace Ui {
class TmLogin;
}

// The login window, shown modally by the menu.
class TmLogin : public QDialog {
    Q_OBJECT
public:
    TmLogin(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TmLogin() override;

private:
    std::unique_ptr<Ui::TmLogin> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
};
