// FilterListCell: the base of the cells of a filtering list, with a context
// menu ("NormalMenu") that derived cells fill and that opens on a right click.
//
// Thread: the UI thread.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class FilterListCellPrivate;

class FilterListCell : public QWidget {
    Q_OBJECT
public:
    explicit FilterListCell(QWidget* parent = nullptr);
    ~FilterListCell() override;

    void addMenuAction(QAction* action);
    QMenu* menu() const;

signals:
    // Emitted by derived cells, with the item key, once their item is deleted.
    void cellDeleted(QString key);
    // The context menu is about to open at `pos` (cell coordinates).
    void cellMenuShow(QPoint pos);

private:
    std::unique_ptr<FilterListCellPrivate> d;
};
