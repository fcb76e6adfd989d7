/*
 * A companion tool window that filters a grid's data set on one column: by a typed prefix, true or
 * false, null or not null, or a picked day. showFor stores the button, grid link and label, then
 * shows the window. Each activation rebuilds the column list when the caller differs from the last
 * one, and restores that caller's column and text from FDMemTable1. The table is keyed by the
 * chain of object names from the button upward. Deactivation writes the current column, text and
 * filter back to that row. Every filter change goes through setFilterAndLabels, so both labels
 * show the same text.
 */
#include "tools/u_mFilterDs.h"

#include "data/filter/Quoting.h"
#include "data/table/TextForms.h"
#include "ui/FitToTexts.h"
#include "ui/GridLink.h"
#include "ui/Handlers.h"
#include "ui/Keyboard.h"
#include "ui/ShowOver.h"
#include "ui_u_mFilterDs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QScopedValueRollback>

using namespace wms;

const QString TmFilterDs::noFilterText = QStringLiteral("No filtering...");

namespace {

// A filter can be longer than its label has room for: the tooltip holds it whole.
void showWhole(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setToolTip(text);
}

} // namespace

TmFilterDs::TmFilterDs(QWidget *parent)
    : QWidget(parent),
      FDMemTable1({textField("lant", 1000), textField("edit_filter", 1000), field("index_camp", FieldKind::Integer),
                   textField("filtru", 1000)}),
      ui(std::make_unique<Ui::TmFilterDs>())
{
    ui->setupUi(this);
    fitToTexts(this);
    setWindowFlag(Qt::Tool); // a small companion window beside the caller
    ui->ButtonTrue->hide();
    ui->ButtonFalse->hide();
    ui->DateEditFilter->hide();

    connectHandler(ui->ComboBoxFilter, &QComboBox::currentIndexChanged, this, &TmFilterDs::ComboBoxFilterChange);
    // The flag is cleared while FormActivate restores a remembered text, so restoring does not
    // filter again.
    connectHandler(ui->EditFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (editHandlerAttached_)
            EditFilterChangeTracking(text);
    });
    // Each button builds its filter from the selected column's name. For example, column cant with
    // ButtonIsNotNull gives "not cant = Null".
    auto filterButton = [this](QPushButton *button, auto makeText) {
        connectHandler(button, &QPushButton::clicked, this, [this, makeText] {
            // The new text first: the old one, switched on alone, could move the record.
            setFilterAndLabels(makeText(selectedField()));
            ds->setFiltered(true);
        });
    };
    filterButton(ui->ButtonTrue, [](const QString &f) { return f + QStringLiteral(" = True"); });
    filterButton(ui->ButtonFalse, [](const QString &f) { return f + QStringLiteral(" = False"); });
    filterButton(ui->ButtonIsNull, [](const QString &f) { return f + QStringLiteral(" = Null"); });
    filterButton(ui->ButtonIsNotNull, [](const QString &f) { return QStringLiteral("not ") + f + QStringLiteral(" = Null"); });
    connectHandler(ui->ButtonFilterClear, &QPushButton::clicked, this, [this] {
        ui->EditFilter->setText(QString()); // the edit rule removes the filter when there was text
        ds->setFiltered(false);
        ds->setFilter(QString());
        showNoFilter();
    });
    // The picker filters on the day it shows when it closes, changed or not.
    ui->DateEditFilter->calendarWidget()->window()->installEventFilter(this);
    escapeCloses(this);
}

TmFilterDs::~TmFilterDs() = default;

void TmFilterDs::showFor(const QString &caption, QPushButton *button, GridLink *link, QLabel *label)
{
    setWindowTitle(caption);
    b = button;
    lk = link;
    LabelFilter = label;
    showOver(this, button);
}

bool TmFilterDs::eventFilter(QObject *watched, QEvent *event)
{
    // Only the calendar popup's hide is watched here. ds is null before any activation, and then
    // nothing is filtered.
    if (event->type() == QEvent::Hide && ds) {
        runHandler([this] {
            const QString day = formatDate(ui->DateEditFilter->date());
            setFilterAndLabels(selectedField() + QStringLiteral(" = ") + quotedFilterText(day));
            ds->setFiltered(true);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void TmFilterDs::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        runHandler([this] {
            // The program's own active window: isActiveWindow() also asks the
            // system, and Windows keeps this one active when the program
            // itself moves the activation.
            if (QApplication::activeWindow() == this)
                FormActivate();
            else
                FormDeactivate();
        });
    }
}

QString TmFilterDs::selectedField() const { return ui->ComboBoxFilter->currentText(); }

// After clear and refill, the combo already sits on item 0, so setting 0 alone would change
// nothing. The silent step to -1 makes the next set a real change.
void TmFilterDs::selectColumn(int index)
{
    // The list was just rebuilt: the selection changes, so the column rule runs.
    QSignalBlocker quiet(ui->ComboBoxFilter);
    ui->ComboBoxFilter->setCurrentIndex(-1);
    quiet.unblock();
    ui->ComboBoxFilter->setCurrentIndex(index);
}

void TmFilterDs::FormActivate()
{
    // Without a button there is no key, and without a link there is no data set, so the window
    // stays as it was.
    if (!b || !lk)
        return;
    QString key;
    // The key joins names from the button up through its parents. A button ButtonFilter directly
    // in a form Form1 gives ButtonFilterForm1.
    for (QWidget *w = b; w; w = w->parentWidget())
        key += w->objectName();
    newLant = key;
    // A caller without a label gets this window's own label in both roles.
    if (!LabelFilter)
        LabelFilter = ui->LabelFilter1;
    ds = lk->dataSet();
    // While the data set is closed, the controls are disabled but the window stays shown.
    ui->GroupBox1->setEnabled(ds->isOpen());
    ds->setFilterCaseInsensitive(true);
    // Activating again for the same caller keeps the list, column and edit as the user left them.
    if (newLant == oldLant)
        return;
    oldLant = newLant;

    {
        const QSignalBlocker quiet(ui->ComboBoxFilter); // emptying the list is no change of column
        ui->ComboBoxFilter->clear();
        for (int i = 0; i < lk->columnCount(); ++i)
            ui->ComboBoxFilter->addItem(lk->column(i).field);
    }

    FDMemTable1.open();
    // A known key restores the column, and restores the edit text only for columns that use the
    // edit. The remembered filter text goes into this window's label only.
    if (FDMemTable1.locate(QStringLiteral("lant"), newLant)) {
        {
            // Restoring the edit is no typing; on an error too the edit rule comes back.
            const QScopedValueRollback detached(editHandlerAttached_, false);
            selectColumn(FDMemTable1.value(QStringLiteral("index_camp")).toInt());
            const FieldKind kind = ds->field(selectedField()).kind;
            if (kind != FieldKind::Boolean && !isDateKind(kind))
                ui->EditFilter->setText(FDMemTable1.value(QStringLiteral("edit_filter")).toString());
        }
        const QString remembered = FDMemTable1.value(QStringLiteral("filtru")).toString();
        showWhole(ui->LabelFilter1, remembered.isEmpty() ? noFilterText : remembered);
        return;
    }
    // For a new key, the first column is selected and a row is posted, so FormDeactivate finds it
    // later.
    selectColumn(0);
    FDMemTable1.append();
    FDMemTable1.setValue(QStringLiteral("lant"), newLant);
    FDMemTable1.setValue(QStringLiteral("edit_filter"), ui->EditFilter->text());
    FDMemTable1.setValue(QStringLiteral("index_camp"), 0);
    FDMemTable1.setValue(QStringLiteral("filtru"), ds->filter());
    FDMemTable1.post();
    showWhole(LabelFilter, noFilterText);
}

void TmFilterDs::FormDeactivate()
{
    // Nothing is stored if the table never opened, the key has no row, or the data set is gone (ds
    // is a QPointer).
    if (!FDMemTable1.isOpen() || !FDMemTable1.locate(QStringLiteral("lant"), newLant) || !ds)
        return;
    FDMemTable1.edit();
    FDMemTable1.setValue(QStringLiteral("edit_filter"), ui->EditFilter->text());
    FDMemTable1.setValue(QStringLiteral("index_camp"), ui->ComboBoxFilter->currentIndex());
    FDMemTable1.setValue(QStringLiteral("filtru"), ds->filter());
    FDMemTable1.post();
}

void TmFilterDs::ComboBoxFilterChange()
{
    // The index is -1 during selectColumn's silent step and after the list is cleared.
    if (!ds || ui->ComboBoxFilter->currentIndex() < 0)
        return;
    const QString name = selectedField();
    const FieldKind kind = ds->field(name).kind; // a column the result set lacks fails here
    const bool boolean = kind == FieldKind::Boolean, date = isDateKind(kind);
    // The picker starts at the current record's value, stored as either a date or a date-time. An
    // invalid value leaves the picker's day unchanged.
    if (date) {
        const QVariant v = ds->value(name);
        if (v.isValid())
            ui->DateEditFilter->setDate(v.toDate().isValid() ? v.toDate() : v.toDateTime().date());
    }
    if (!boolean && !date)
        ui->EditFilter->setText(QString()); // with text there, the edit rule removes the filter
    // Only one input is visible: the edit for other kinds, true and false for booleans, the picker
    // for dates. The null buttons stay for every kind.
    ui->EditFilter->setVisible(!boolean && !date);
    ui->ButtonTrue->setVisible(boolean);
    ui->ButtonFalse->setVisible(boolean);
    ui->DateEditFilter->setVisible(date);
}

void TmFilterDs::EditFilterChangeTracking(const QString &text)
{
    if (!ds)
        return;
    // Empty text removes the filter instead of filtering on a bare wildcard.
    if (text.isEmpty()) {
        ds->setFilter(QString());
        showNoFilter();
        ds->setFiltered(false);
        return;
    }
    // A prefix match: typing AB on column articol gives "articol like" with the quoted text AB%.
    // FormActivate made the match case-insensitive.
    setFilterAndLabels(selectedField() + QStringLiteral(" like ") + quotedFilterText(text + QLatin1Char('%')));
    ds->setFiltered(true);
}

void TmFilterDs::setFilterAndLabels(const QString &filterText)
{
    ds->setFilter(filterText);
    // Both labels show the filter as the data set reports it back, not the text passed in.
    showLabels(ds->filter());
}

void TmFilterDs::showNoFilter() { showLabels(noFilterText); }

void TmFilterDs::showLabels(const QString &text)
{
    showWhole(LabelFilter, text);
    showWhole(ui->LabelFilter1, text);
}
