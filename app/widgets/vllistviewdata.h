// VLListViewData: the base of every list item of the list-view kit. Concrete
// items say what their key is and how they sort. Once added to a delegate an
// item belongs to it until clearData (removeData hands it back).
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <memory>

class VLListViewDataPrivate;

class VLListViewData {
public:
    VLListViewData();
    virtual ~VLListViewData();
    VLListViewData(const VLListViewData&) = delete;
    VLListViewData& operator=(const VLListViewData&) = delete;

    // A unique text key (for example a user id in decimal); empty here.
    virtual QString key() const;
    // True when this item goes before `other`; always true here.
    virtual bool lessThan(VLListViewData* other);
    // "key: <key>;" for the debug dumps.
    virtual QString description();
    virtual bool isSelected();

    // Only the delegate's row selection calls it.
    void setSelected(bool selected);

private:
    std::unique_ptr<VLListViewDataPrivate> d;
};
