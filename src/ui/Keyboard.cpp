/*
 * Adapts a window's widgets to keyboard use through event filters and shortcuts. useKeyboard only
 * reaches the children that exist when it is called, so widgets made later get none of this. Each
 * filter is parented to the widget it watches and is deleted with it. The grid form of
 * shortcutPresses keeps the chosen button in one shared pointer, which the focus hooks write and
 * the shortcut reads.
 */
#include "ui/Keyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <memory>

namespace wms {

namespace {

// Qt inserts a digit at the cursor, which makes no date, so the edit keeps
// its old one. The first digit after the edit is entered overwrites a whole
// section instead: the day when it came by the keyboard, the section under
// the pointer after a click. The edit then moves on by itself as each
// section fills.
class DigitsAsTyped : public QObject {
public:
    // Parented to the edit, so it lives exactly as long as the edit; it also watches the edit's
    // inner line edit.
    explicit DigitsAsTyped(QDateTimeEdit *edit) : QObject(edit), edit_(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            entered_ = Entered::ByKeyboard;
            break;
        case QEvent::MouseButtonRelease:
            entered_ = Entered::ByClick;
            break;
        case QEvent::KeyPress:
            // Only the first digit after focus-in or a click picks a section; after that, Typing
            // leaves Qt's own entry alone until the next focus-in or click.
            if (watched == edit_ && entered_ != Entered::Typing) {
                const QString text = static_cast<QKeyEvent *>(event)->text();
                if (text.size() == 1 && text[0].isDigit()) {
                    // Entered by keyboard, the first section is selected, so the digit replaces
                    // it; after a click, the section under the cursor is selected instead.
                    edit_->setSelectedSection(entered_ == Entered::ByKeyboard ? edit_->sectionAt(0)
                                                                               : edit_->currentSection());
                    entered_ = Entered::Typing;
                }
            }
            break;
        default:
            break;
        }
        // Never consumes the event, so Qt still inserts the digit, now into the selected section.
        return false;
    }

private:
    enum class Entered { Typing, ByKeyboard, ByClick };
    QDateTimeEdit *edit_;
    Entered entered_ = Entered::Typing;
};

class EnterPresses : public QObject {
public:
    EnterPresses(QObject *parent, QAbstractButton *button) : QObject(parent), button_(button) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A missing or disabled button lets Enter pass through to the edit.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !button_ || !button_->isEnabled())
            return false;
        button_->click();
        return true;
    }

private:
    QPointer<QAbstractButton> button_;
};

void press(QAbstractButton *button)
{
    // A shortcut does not press a hidden or disabled button.
    if (button && button->isVisible() && button->isEnabled())
        button->click();
}

} // namespace

void useKeyboard(QWidget *window)
{
    for (auto *button : window->findChildren<QPushButton *>())
        button->setAutoDefault(true); // Enter presses it while it has the focus
    // Tab then moves the focus out of the view instead of to its next cell.
    for (auto *view : window->findChildren<QAbstractItemView *>())
        view->setTabKeyNavigation(false);
    for (auto *edit : window->findChildren<QDateTimeEdit *>()) {
        auto *digits = new DigitsAsTyped(edit);
        edit->installEventFilter(digits);
        if (auto *line = edit->findChild<QLineEdit *>())
            line->installEventFilter(digits); // a click lands on the line edit
    }
}

void enterPresses(std::initializer_list<QWidget *> edits, QAbstractButton *button)
{
    for (QWidget *edit : edits)
        edit->installEventFilter(new EnterPresses(edit, button));
}

void shortcutPresses(const QKeySequence &keys, QAbstractButton *button)
{
    QObject::connect(new QShortcut(keys, button->window()), &QShortcut::activated, button, [button] { press(button); });
}

void shortcutPresses(const QKeySequence &keys, std::initializer_list<std::pair<QAbstractItemView *, QAbstractButton *>> byGrid)
{
    const std::vector<std::pair<QAbstractItemView *, QAbstractButton *>> pairs(byGrid);
    // The shortcut belongs to the first grid's window; the list must not be empty, or front() is
    // undefined.
    QWidget *window = pairs.front().first->window();
    auto chosen = std::make_shared<QPointer<QAbstractButton>>(pairs.front().second);
    for (const auto &[grid, button] : pairs)
        QObject::connect(qApp, &QApplication::focusChanged, grid, [chosen, grid = grid, button = button](QWidget *, QWidget *now) {
            // Focus on the grid, or on any widget inside it such as a cell editor, chooses its
            // button; focus elsewhere keeps the last choice.
            if (now && (now == grid || grid->isAncestorOf(now)))
                *chosen = button;
        });
    // The choice is read when the shortcut fires; a button deleted since then leaves a null
    // pointer, which press ignores.
    QObject::connect(new QShortcut(keys, window), &QShortcut::activated, window, [chosen] { press(*chosen); });
}

void escapeCloses(QWidget *window)
{
    // Goes through QWidget::close, so the window receives its close event as it would from the
    // close box.
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), window), &QShortcut::activated, window, &QWidget::close);
}

} // namespace wms
