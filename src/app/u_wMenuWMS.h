/*
 * Declares the menu window. It keeps the Program by reference, so the Program must outlive it, and
 * owns its generated form through a unique pointer that form() exposes.
 */
#pragma once

#include <QWidget>
#include <memory>

class Program;
namespace Ui {
class TwMenuWMS;
}

// The main window: Login before a login, "Documente" after it.
class TwMenuWMS : public QWidget {
    Q_OBJECT
public:
    explicit TwMenuWMS(Program &program, QWidget *parent = nullptr);
    ~TwMenuWMS() override;

    Ui::TwMenuWMS &form() { return *ui; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void ButtonLoginClick();
    void Button1Click();
    void loginClosed(int result);

    std::unique_ptr<Ui::TwMenuWMS> ui;
    Program &program_;
};
