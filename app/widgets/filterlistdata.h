// FilterListData: the row data of a filtering list (FilterListDelegate). Its
// filter text is what the list's filter matches against; parts separated by
// ";" (for example a Latin and a Chinese name) are matched as one text.
//
// Thread: the UI thread.
#pragma once

#include <QString>

#include "widgets/vllistviewdata.h"

class FilterListData : public VLListViewData {
public:
    FilterListData() = default;
    ~FilterListData() override;

    // The text the filter matches, parts separated by ";".
    virtual QString filterText() = 0;
};
