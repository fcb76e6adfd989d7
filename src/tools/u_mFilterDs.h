#pragma once

#include "data/dataset/DataSet.h"
#include "data/dataset/MemTable.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>

namespace wms {
class GridLink;
}
namespace Ui {
class TmFilterDs;
}

// Filters any grid by one of its columns, and remembers for each Filter
// button (by the chain of names from the button up to its window) which
// column and which text were last used there.
class TmFilterDs : public QWidget {
    Q_OBJECT
public:
    static const QString noFilterText;

    explicit TmFilterDs(QWidget *parent = nullptr);
    ~TmFilterDs() override;

    // The calling convention in one step: caption, the three fields, then
    // shown non-modally and brought to the front.
    void showFor(const QString &caption, QPushButton *button, wms::GridLink *link, QLabel *label);

    Ui::TmFilterDs &form() { return *ui; }

    // Set by the caller before showing the dialog.
    QPointer<QPushButton> b;      // the Filter button pressed
    wms::GridLink *lk = nullptr;  // the link of the grid to filter
    QPointer<QLabel> LabelFilter; // the caller's label, or none

    // Set by the dialog.
    QPointer<wms::DataSet> ds;
    QString newLant;
    QString oldLant;
    wms::MemTable FDMemTable1; // lant, edit_filter, index_camp, filtru: one row per chain key

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormActivate();
    void FormDeactivate();
    void ComboBoxFilterChange();
    void EditFilterChangeTracking(const QString &text);
    void setFilterAndLabels(const QString &filterText);
    void showNoFilter();
    void showLabels(const QString &text);
    QString selectedField() const;
    void selectColumn(int index);

    std::unique_ptr<Ui::TmFilterDs> ui;
    bool editHandlerAttached_ = true;
};
