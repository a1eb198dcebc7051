// ListGroupData: an item of a grouped list. Its group is named by
// groupName(); the group key is the lower-case hexadecimal MD5 of the name's
// UTF-8 bytes, so names differing only in case are different groups.
//
// Thread: the UI thread.
#pragma once

#include <memory>

#include "widgets/vllistviewdata.h"

class ListGroupDataPrivate;

class ListGroupData : public VLListViewData {
public:
    ListGroupData();
    ~ListGroupData() override;

    virtual QString groupName() = 0;

    void setExpanded(bool expanded);
    bool isExpanded() const;
    void setGroupHead(bool head);
    bool isGroupHead() const;
    QString groupKey() const;
    void updateGroupKey();

    static QString groupKeyOf(const QString& name);

private:
    std::unique_ptr<ListGroupDataPrivate> d;
};
