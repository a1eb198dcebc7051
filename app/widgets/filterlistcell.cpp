/*
 * Gives each cell its own context menu and runs it where the request came from.
 */
#include "widgets/filterlistcell.h"

#include <QMenu>

class FilterListCellPrivate {
public:
    explicit FilterListCellPrivate(FilterListCell* owner) : q(owner) {}
    FilterListCell* q;
    QMenu* menu = nullptr;  // child of the cell
};

FilterListCell::FilterListCell(QWidget* parent) : QWidget(parent), d(std::make_unique<FilterListCellPrivate>(this)) {
    setAttribute(Qt::WA_AlwaysShowToolTips);
    d->menu = new QMenu(this);
    d->menu->setObjectName(QStringLiteral("NormalMenu"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Sent before exec, which blocks until the menu closes, so a directly connected slot can
        // still adjust the entries.
        emit cellMenuShow(pos);
        d->menu->exec(mapToGlobal(pos));
    });
}

FilterListCell::~FilterListCell() = default;

// The menu does not take ownership of the action.
void FilterListCell::addMenuAction(QAction* action) { d->menu->addAction(action); }

QMenu* FilterListCell::menu() const { return d->menu; }
