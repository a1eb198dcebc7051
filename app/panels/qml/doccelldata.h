// DocCellData: one document of the meeting's document list: title, upload
// time, size text and GUID, and the service that deletes it. Keyed by the
// GUID's text; newer documents sort first; the filter matches the title.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/wintypes.h"
#include "widgets/filterlistdata.h"

class DocImpl;

class DocCellData : public FilterListData {
public:
    DocCellData() = default;
    ~DocCellData() override;

    QString key() const override;
    // True when this document was uploaded later than other's.
    bool lessThan(VLListViewData* other) override;
    QString description() override;
    QString filterText() override;

    QString title;
    int64_t uploadTime = 0;
    QString sizeText;
    GUID guid{};
    DocImpl* docImpl = nullptr;
};
