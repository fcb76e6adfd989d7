/*
 * Drives the main menu window. Before a login only the login part shows; a login accepted in the
 * login dialog hides it and shows the session line with the button that brings up the documents
 * browser. The window reaches connections and other windows through the shared Program, and
 * closing it ends the application.
 */
#include "app/u_wMenuWMS.h"

#include "app/Program.h"
#include "documents/u_wDocumenteWMS.h"
#include "login/u_dmCon.h"
#include "login/u_mLogin.h"
#include "ui/FitToTexts.h"
#include "ui/Handlers.h"
#include "ui_u_wMenuWMS.h"

#include <QApplication>
#include <QKeyEvent>

using wms::connectHandler;
using wms::fitToTexts;

TwMenuWMS::TwMenuWMS(Program &program, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TwMenuWMS>()), program_(program)
{
    ui->setupUi(this);
    fitToTexts(this);
    connectHandler(ui->ButtonLogin, &QPushButton::clicked, this, &TwMenuWMS::ButtonLoginClick);
    connectHandler(ui->Button1, &QPushButton::clicked, this, &TwMenuWMS::Button1Click);
    FormCreate();
}

TwMenuWMS::~TwMenuWMS() = default;

void TwMenuWMS::FormCreate()
{
    program_.dmCon->conTezMob.setSslMode(QStringLiteral("disable"));
    program_.dmCon->conTez.setSslMode(QStringLiteral("disable"));
    ui->Layout2->hide();
}

void TwMenuWMS::ButtonLoginClick()
{
    TmLogin &login = *program_.mLogin;
    // The completion runs once, when this showing of the login window ends.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connectHandler(&login, &QDialog::finished, this, [this, connection](int result) {
        // The connection holds itself through the shared pointer, so disconnecting here keeps this
        // handler from running for later showings, and each click connects afresh.
        disconnect(*connection);
        loginClosed(result);
    });
    login.open();
}

void TwMenuWMS::loginClosed(int result)
{
    // QDialog::finished passes 1 for an accepted dialog; any other result leaves the window as it
    // was, still showing the login part.
    if (result != 1) // mrOk
        return;
    ui->Layout1->hide();
    ui->LabelSesiune->setText(sessionLine(program_.dmCon->session()));
    ui->Layout2->show();
    ui->Button1->setFocus();
}

void TwMenuWMS::Button1Click()
{
    QWidget &browser = *program_.wDocumenteWMS;
    browser.show(); // its first showing opens it beside this window
    browser.raise();
    browser.activateWindow();
}

void TwMenuWMS::keyPressEvent(QKeyEvent *event)
{
    // Login is the window's default button while it is shown.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !ui->Layout1->isHidden()) {
        ui->ButtonLogin->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TwMenuWMS::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    QApplication::quit(); // closing the menu ends the program
}
