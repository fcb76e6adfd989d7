#pragma once

class QWidget;

namespace wms {

// Makes room for the texts of a window in the fonts it has now. The designed
// geometry is the least: a label, button, group box or date edit narrower
// than its text (a date edit: the whole date of its format and the picker
// button; a line edit: the text it holds) is widened, whatever follows it on
// its row moves right by as much, controls designed one above the other on
// the same left edge stay aligned, and the bars and the window grow to hold
// what moved. A label or radio button drawn wider than its text and running
// under the next control ends where that control begins. A label lower than
// a line of its font grows down, and what lies under it moves down as far as
// it must; the window grows to hold it. Call it after
// setupUi, and again after filling edits with texts of their own.
void fitToTexts(QWidget *window);

} // namespace wms
