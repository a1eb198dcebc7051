// The filtering list's match rule on names a server supplies: the first line
// of the input is the filter pattern, every further line a filter text
// (parts separated by ";"). Each goes through the pinyin conversion and the
// wildcard matcher; the delegate's cached answer must equal a fresh one, and
// a name found must stay found inside a longer name.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "widgets/filterlistdata.h"
#include "widgets/filterlistdelegate.h"
#include "widgets/vlglobmatcher.h"

namespace {

class FuzzItem : public FilterListData {
public:
    QString filterText() override { return text; }
    QString text;
};

class FuzzDelegate : public FilterListDelegate {
public:
    QWidget* createItemWidget() override { return nullptr; }
    void setItemWidgetByData(VLListViewData*, QWidget*) override {}
};

// Inputs past this size add nothing but time.
constexpr size_t kMaxInput = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int newline = input.indexOf(QLatin1Char('\n'));
    const QString pattern = newline < 0 ? input : input.left(newline);
    const QStringList names =
        newline < 0 ? QStringList{input} : input.mid(newline + 1).split(QLatin1Char('\n'), Qt::KeepEmptyParts);

    static FuzzDelegate delegate;
    const VLGlobMatcher matcher(pattern);
    const VLGlobMatcher starred(QLatin1Char('*') + pattern + QLatin1Char('*'));
    FuzzItem item;
    for (const QString& name : names) {
        item.text = name;
        const bool cached = delegate.matchItem(matcher, &item);
        const bool again = delegate.matchItem(matcher, &item);
        const QString pinyin = FilterListDelegate::pinyinText(name);
        const QString original = QString(name).remove(QLatin1Char(';'));
        const bool fresh = matcher.search(pinyin) || matcher.search(original);
        if (cached != fresh || again != cached) std::abort();
        // Stars around the pattern change nothing; more text around loses nothing.
        if (starred.search(pinyin) != matcher.search(pinyin)) std::abort();
        if (matcher.search(original) && !matcher.search(QStringLiteral("x[") + original + QStringLiteral("]y")))
            std::abort();
    }
    return 0;
}
