/*
 * Lays a second table view over a grid's left edge, sharing its model and selection model, so
 * chosen columns stay in sight. Linked vertical scroll bars keep both views on the same rows.
 * showColumns copies which columns show and their widths, then calls place. place runs on sideways
 * scrolling, viewport resizes and after showColumns, and sets the view's visibility and geometry.
 * The grid's palette is copied to the view at start and on each change.
 */
#include "ui/FrozenColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace wms {

FrozenColumns::FrozenColumns(QTableView *grid, std::vector<int> columns)
    : QObject(grid), grid_(grid), frozen_(new QTableView(grid)), columns_(std::move(columns))
{
    frozen_->setObjectName(grid->objectName() + QLatin1String("Frozen"));
    frozen_->setModel(grid->model());
    frozen_->setSelectionModel(grid->selectionModel()); // one current row and selection for both
    frozen_->setSelectionBehavior(grid->selectionBehavior());
    frozen_->setSelectionMode(grid->selectionMode());
    frozen_->setAlternatingRowColors(grid->alternatingRowColors());
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setFocusPolicy(Qt::NoFocus); // the keyboard stays with the grid
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(grid->verticalScrollMode());
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setSectionsClickable(false);
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The right border marks where the frozen columns end and the scrolled ones begin.
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; border-right: 1px solid palette(mid); }"));
    frozen_->hide();

    // Each bar follows the other; valueChanged fires only on a real change, so the pair settles
    // instead of looping.
    connect(grid->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, grid->verticalScrollBar(), &QAbstractSlider::setValue);
    connect(grid->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &FrozenColumns::place);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, &FrozenColumns::showColumns);
    connect(grid->model(), &QAbstractItemModel::modelReset, this, &FrozenColumns::showColumns);
    connect(grid->model(), &QAbstractItemModel::columnsInserted, this, &FrozenColumns::showColumns);
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this); // its palette: the selection's colour says where the keys go
    frozen_->setPalette(grid->palette());
    // Brings the view in line with the grid as it stands now.
    showColumns();
}

bool FrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    // A resize changes both the half-width limit and the height the view must cover.
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::Resize)
        place();
    if (grid_ && watched == grid_ && event->type() == QEvent::PaletteChange)
        frozen_->setPalette(grid_->palette());
    return QObject::eventFilter(watched, event);
}

void FrozenColumns::showColumns()
{
    if (!grid_)
        return;
    // Columns outside columns_ are hidden, and so is a kept column the grid hides. With columns
    // {0, 2} over five model columns, only 0 and 2 show.
    for (int c = 0; c < frozen_->model()->columnCount(); ++c) {
        const bool kept = std::find(columns_.begin(), columns_.end(), c) != columns_.end();
        frozen_->setColumnHidden(c, !kept || grid_->isColumnHidden(c));
        if (kept)
            frozen_->setColumnWidth(c, grid_->columnWidth(c));
    }
    place();
}

void FrozenColumns::place()
{
    if (!grid_)
        return;
    // Hidden columns add nothing: widths 80 and 120 with the second hidden give 80.
    int width = 0;
    for (const int c : columns_)
        width += grid_->isColumnHidden(c) ? 0 : grid_->columnWidth(c);
    // Only while the grid is scrolled away from its first columns, and only
    // where the grid has room for more than the key.
    const QRect viewport = grid_->viewport()->geometry();
    // With a 500-pixel viewport, frozen columns 260 wide stay hidden, since 260 is not below 250.
    const bool wanted = grid_->horizontalScrollBar()->value() > 0 && width > 0 && width < viewport.width() / 2;
    frozen_->setVisible(wanted);
    if (!wanted)
        return;
    const int headerHeight = grid_->horizontalHeader()->height();
    frozen_->horizontalHeader()->setFixedHeight(headerHeight);
    // Shifted up by the header's height so its header covers the grid's header; the extra pixel
    // holds the right border.
    frozen_->setGeometry(viewport.x(), viewport.y() - headerHeight, width + 1, viewport.height() + headerHeight);
    // The view's scroll range changes with its new geometry, so the grid's position is set again.
    frozen_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
    // The view is a sibling of the grid's viewport and must be stacked above it to be drawn on
    // top.
    frozen_->raise();
}

} // namespace wms
