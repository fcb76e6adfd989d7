#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>

class TdmCon;
namespace wms {
class GridLink;
class Services;
}
namespace Ui {
class TmFilterDs;
}

// The grid filter dialog shared by every Filter button.
class TmFilterDs : public QWidget {
    Q_OBJECT
public:
    TmFilterDs(TdmCon &dmCon, wms::Services &services, QWidget *parent = nullptr);
    ~TmFilterDs() override;

    // The calling convention in one step: caption, the three fields, then
    // shown non-modally and brought to the front.
    void showFor(const QString &caption, QPushButton *button, wms::GridLink *link, QLabel *label);

    // Set by the caller before showing the dialog.
    QPointer<QPushButton> b;      // the Filter button pressed
    wms::GridLink *lk = nullptr;  // the link of the grid to filter
    QPointer<QLabel> LabelFilter; // the caller's label, or none

private:
    std::unique_ptr<Ui::TmFilterDs> ui;
    TdmCon &dmCon_;
    wms::Services &services_;
};
