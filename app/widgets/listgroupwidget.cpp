/*
 * Switches a cell between header only, body only and both through the subclass's two visibility
 * setters, and takes the body height as what the header leaves of the widget.
 */
#include "widgets/listgroupwidget.h"

class ListGroupWidgetPrivate {
public:
    explicit ListGroupWidgetPrivate(ListGroupWidget* owner) : q(owner) {}
    ListGroupWidget* q;
};

ListGroupWidget::ListGroupWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<ListGroupWidgetPrivate>(this)) {}

ListGroupWidget::~ListGroupWidget() = default;

bool ListGroupWidget::showHeader(ListGroupData* /*data*/) {
    setHeaderVisible(true);
    setBodyVisible(false);
    return true;
}

bool ListGroupWidget::showBody(ListGroupData* /*data*/) {
    setHeaderVisible(false);
    setBodyVisible(true);
    return true;
}

int ListGroupWidget::totalHeight() { return height(); }

// A 120-pixel cell with a 40-pixel header has an 80-pixel body.
int ListGroupWidget::bodyHeight() { return totalHeight() - headerHeight(); }

bool ListGroupWidget::showHeaderAndBody(ListGroupData* data) {
    // Each call hides the other part, so both are turned on again afterwards.
    if (!showHeader(data) || !showBody(data)) return false;
    setHeaderVisible(true);
    setBodyVisible(true);
    return true;
}
