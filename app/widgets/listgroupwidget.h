// ListGroupWidget: the cell of a grouped list, with a header part and a body
// part. The concrete cell fills the parts and says how tall the header is.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>
#include <memory>

class ListGroupData;
class ListGroupWidgetPrivate;

class ListGroupWidget : public QWidget {
    Q_OBJECT
public:
    explicit ListGroupWidget(QWidget* parent = nullptr);
    ~ListGroupWidget() override;

    virtual bool showHeader(ListGroupData* data);
    virtual bool showBody(ListGroupData* data);
    virtual void setHeaderVisible(bool visible) = 0;
    virtual void setBodyVisible(bool visible) = 0;
    virtual int headerHeight() = 0;
    virtual int totalHeight();
    virtual int bodyHeight();

    bool showHeaderAndBody(ListGroupData* data);

private:
    std::unique_ptr<ListGroupWidgetPrivate> d;
};
