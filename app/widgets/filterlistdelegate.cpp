#include "widgets/filterlistdelegate.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <string>

#include "vlbasics/chinesetopinyin.h"
#include "widgets/filterlistdata.h"
#include "widgets/vlglobmatcher.h"

namespace {

// The forms of one filter text that the matcher reads.
struct FoldedTexts {
    std::u32string pinyin;
    std::u32string original;
};

// Conversions kept at least for this many texts (more for longer lists).
constexpr int kMinCachedTexts = 1024;

}  // namespace

class FilterListDelegatePrivate {
public:
    explicit FilterListDelegatePrivate(FilterListDelegate* owner) : q(owner) {}

    const FoldedTexts& folded(const QString& filterText) {
        auto it = cache.constFind(filterText);
        if (it != cache.constEnd()) return it.value();
        // Keyed by text, so a renamed item finds its new text; texts no item
        // holds any more go when the cache is started again.
        if (cache.size() >= std::max(kMinCachedTexts, 2 * q->dataCount())) cache.clear();
        FoldedTexts texts;
        texts.pinyin = VLGlobMatcher::fold(FilterListDelegate::pinyinText(filterText));
        texts.original = VLGlobMatcher::fold(QString(filterText).remove(QLatin1Char(';')));
        return cache.insert(filterText, std::move(texts)).value();
    }

    FilterListDelegate* q;
    QHash<QString, FoldedTexts> cache;
};

FilterListDelegate::FilterListDelegate() : d(std::make_unique<FilterListDelegatePrivate>(this)) {}

FilterListDelegate::~FilterListDelegate() = default;

QString FilterListDelegate::emptyTips() { return QString(); }

QString FilterListDelegate::filteredTips() { return QString(); }

QString FilterListDelegate::pinyinText(const QString& filterText) {
    QString joined;
    const QStringList parts = filterText.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString& part : parts) {
        const std::u16string units(reinterpret_cast<const char16_t*>(part.utf16()), static_cast<size_t>(part.size()));
        const std::string bytes = chinesetopinyin::convert(units);
        joined += QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
    }
    return joined;
}

bool FilterListDelegate::matchItem(const VLGlobMatcher& matcher, VLListViewData* item) {
    auto* data = dynamic_cast<FilterListData*>(item);
    if (!data) return false;
    if (matcher.matchesEverything()) return true;
    const FoldedTexts& texts = d->folded(data->filterText());
    return matcher.search(texts.pinyin) || matcher.search(texts.original);
}

void FilterListDelegate::filterItem(QString text) {
    if (text.isEmpty()) {
        clearFilter();
        if (viewCount() == 0) {
            emit dataEmpty(true);
            return;
        }
    }
    // The pattern is read once here, not per item.
    auto matcher = std::make_shared<VLGlobMatcher>(text);
    filterData([this, matcher](VLListViewData* item) { return matchItem(*matcher, item); });
}
