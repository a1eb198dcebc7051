// ListGroupDelegate: the delegate of a grouped list. The first shown item of
// each group carries the group's header; a collapsed group shows its head's
// header only. Rows have three heights (header, body, header and body),
// measured from a sample cell by initItemHeights.
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "widgets/vllistvidewdelegate.h"

class ListGroupData;
class ListGroupDelegatePrivate;

class ListGroupDelegate : public VLListVidewDelegate {
    Q_OBJECT
public:
    ListGroupDelegate();
    ~ListGroupDelegate() override;

    void setItemWidgetByData(VLListViewData* data, QWidget* cell) override;
    void sortData(bool notify) override;
    void addData(VLListViewData* data, bool notify) override;
    int scrollMaximum(int itemHeight) override;
    int itemWidgetCountFor(int viewHeight, int itemHeight) override;

    virtual int itemHeight(VLListViewData* data);

    void initItemHeights();
    void setGroupExpanded(const QString& groupKey, bool expanded);
    int headerHeight() const;
    int bodyHeight() const;
    int totalHeight() const;

    // The items of a group in the order they were added (empty for an
    // unknown key).
    QList<ListGroupData*> groupItems(const QString& groupKey) const;
    int groupCount() const;

private:
    std::unique_ptr<ListGroupDelegatePrivate> d;
};
