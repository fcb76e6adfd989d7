#include "login/u_mLogin.h"

#include "ui_u_mLogin.h"

TmLogin::TmLogin(TdmCon &dmCon, wms::Services &services, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TmLogin>()), dmCon_(dmCon), services_(services)
{
    ui->setupUi(this);
}

TmLogin::~TmLogin() = default;
