// FilterListDelegate: the delegate of a filtering list. filterItem filters
// the shown items by a text the user types: a wildcard pattern (see
// VLGlobMatcher) searched, ignoring case, in each item's filter text as
// written and in its pinyin, so Latin letters find Chinese names by their
// reading and Chinese characters find them as written. Derived delegates
// give the two tip texts the view shows when nothing is listed or nothing
// matches.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <memory>

#include "widgets/vllistvidewdelegate.h"

class VLGlobMatcher;
class FilterListDelegatePrivate;

class FilterListDelegate : public VLListVidewDelegate {
    Q_OBJECT
public:
    FilterListDelegate();
    ~FilterListDelegate() override;

    // Shown when the list has no items; empty here.
    virtual QString emptyTips();
    // Shown when the filter matches no item; empty here.
    virtual QString filteredTips();

    // The pinyin of a filter text: each ";"-separated part converted and read
    // as UTF-8, the parts joined without separator.
    static QString pinyinText(const QString& filterText);
    // Whether `matcher` finds its pattern in the item's filter text, in its
    // pinyin or as written (parts joined without separator). An item that is
    // absent or no FilterListData does not match. The converted texts are
    // kept for the next passes.
    bool matchItem(const VLGlobMatcher& matcher, VLListViewData* item);

public slots:
    void filterItem(QString text);

private:
    std::unique_ptr<FilterListDelegatePrivate> d;
};
