#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

namespace wms {

// Negative, zero or positive as a sorts before, with or after b, the runs of
// digits inside compared as numbers (shelf A2 before A10) and letters without
// regard to case. Independent of the locale: shelves are codes, and every
// picker walks the same way.
int naturalCompare(QStringView a, QStringView b);

// The walk along the shelves: the positions of the lines, given each line's
// locations as one text, ordered by those texts naturally. Lines with no
// location come last; lines with equal locations keep the order given.
std::vector<int> shelfOrder(const QList<QString> &locations);

} // namespace wms
