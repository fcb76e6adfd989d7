#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QTableView;

namespace wms {

// Keeps some columns of a grid in sight on its left while the grid is
// scrolled sideways: a second view over the same model and selection, laid
// over the grid's left edge, showing only those columns. It shows while the
// grid is scrolled away from its first column, so a row stays known by its
// key whatever column is in sight.
class FrozenColumns : public QObject {
    Q_OBJECT
public:
    FrozenColumns(QTableView *grid, std::vector<int> columns);

    // The view over the grid's left edge, for whoever looks at it.
    const QTableView *view() const { return frozen_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showColumns();
    void place();

    QPointer<QTableView> grid_;
    QTableView *frozen_; // a child of the grid
    std::vector<int> columns_;
};

} // namespace wms
