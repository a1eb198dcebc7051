// ListGroupView: the view of a grouped list. Rows have the heights its
// ListGroupDelegate gives; cells are laid out 15 pixels apart and rows of
// collapsed groups get no cell.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "widgets/vllistview.h"

class ListGroupViewPrivate;

class ListGroupView : public VLListView {
    Q_OBJECT
public:
    static constexpr int kSpacing = 15;

    explicit ListGroupView(QWidget* parent = nullptr);
    ~ListGroupView() override;

    QWidget* addItemWidget() override;
    // Lays the cells out; returns the row after the last one looked at.
    int layoutItemWidgets();

public slots:
    void dateChangeUpdate() override;

private:
    std::unique_ptr<ListGroupViewPrivate> d;
};
