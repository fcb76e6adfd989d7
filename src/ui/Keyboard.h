#pragma once

#include <QKeySequence>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QAbstractItemView;
class QWidget;

namespace wms {

// The keys a store keeper with one hand on the scanner expects in every
// window: Enter presses the focused button, Tab and Shift+Tab leave a grid
// (the arrows move inside it), and digits typed into a date edit set its
// day, month and year as typed. Call it once the window's widgets are made.
void useKeyboard(QWidget *window);

// Enter in any of the edits presses the button (a search from its dates).
void enterPresses(std::initializer_list<QWidget *> edits, QAbstractButton *button);

// The keys press the button while its window is active.
void shortcutPresses(const QKeySequence &keys, QAbstractButton *button);

// The keys press the button of the grid that has, or last had, the focus;
// the first pair's until a grid has had it.
void shortcutPresses(const QKeySequence &keys, std::initializer_list<std::pair<QAbstractItemView *, QAbstractButton *>> byGrid);

// Esc closes the window.
void escapeCloses(QWidget *window);

} // namespace wms
