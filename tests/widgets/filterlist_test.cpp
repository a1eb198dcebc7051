// The filtering list: the wildcard matcher, the match rule over pinyin and
// the text as written, the tips of the view and of the grouped list with
// empty tips, and the cell's context menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "shell/cvllanguagemanager.h"
#include "velmora_test_paths.h"
#include "vlbasics/chinesetopinyin.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/filterlistcell.h"
#include "widgets/filterlistdata.h"
#include "widgets/filterlistdelegate.h"
#include "widgets/filterlistview.h"
#include "widgets/listgroupdata.h"
#include "widgets/listgroupdelegate.h"
#include "widgets/listgroupview.h"
#include "widgets/listgroupwidget.h"
#include "widgets/vlglobmatcher.h"
#include "widgets/vllistviewwithemptytips.h"

namespace {

// --- the matcher -----------------------------------------------------------

struct GlobCase {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // may hold only letters, digits and underscores and has to be unique within the suite.
    const char* name;
    const char* pattern;
    const char* text;
    bool found;
};

// The table runs under the suite name Cases/GlobSearch, apart from the plain TEST(GlobSearch, ...)
// cases further down, which take no parameter.
class GlobSearch : public ::testing::TestWithParam<GlobCase> {};

// search() looks for the pattern at any place in the text, so no case needs a leading or trailing
// star: "lic" is found inside "ALICE".
TEST_P(GlobSearch, FindsPatternAnywhereIgnoringCase) {
    const GlobCase& c = GetParam();
    const VLGlobMatcher m(QString::fromUtf8(c.pattern));
    EXPECT_EQ(m.search(QString::fromUtf8(c.text)), c.found) << c.pattern << " in " << c.text;
}

// SegmentsDoNotOverlap: in "abc" the segment "ab" uses up two letters and leaves "c", which holds
// no "bc"; "abbc" leaves "bc" and matches. [^a] needs one character other than a, so "aaa" fails
// and "ab" matches on its b. A "]" directly after "[" is a member of the set, and a "[" that is
// never closed stands for itself. The literal with the four-byte character is split before "b"
// because b is a hex digit and would otherwise be read as part of \x80.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobSearch,
    ::testing::Values(
        GlobCase{"LowerFindsUpper", "lic", "ALICE", true}, GlobCase{"UpperFindsLower", "LIC", "alice", true},
        GlobCase{"NonAsciiCase", "é", "CAFÉ", true}, GlobCase{"Missing", "bob", "alice", false},
        GlobCase{"StarBetween", "a*b", "xaxxxbx", true}, GlobCase{"StarWrongOrder", "a*b", "ba", false},
        GlobCase{"StarEmptyRun", "a*b", "ab", true}, GlobCase{"SegmentsDoNotOverlap", "ab*bc", "abc", false},
        GlobCase{"SegmentsAdjacent", "ab*bc", "abbc", true}, GlobCase{"QuestionNeedsOne", "?", "", false},
        GlobCase{"QuestionOne", "?", "x", true}, GlobCase{"QuestionInside", "a?c", "abc", true},
        GlobCase{"QuestionNotZero", "a?c", "ac", false},
        GlobCase{"QuestionIsOneCodePoint", "a?b",
                 "a\xF0\x9F\x98\x80"
                 "b",
                 true},
        GlobCase{"EmptyInEmpty", "", "", true}, GlobCase{"StarsInEmpty", "**", "", true},
        GlobCase{"Range", "[a-c]x", "BX", true}, GlobCase{"RangeOutside", "[a-c]x", "dx", false},
        GlobCase{"UpperRange", "[A-C]", "b", true}, GlobCase{"Negated", "[^a]", "aaa", false},
        GlobCase{"NegatedOther", "[^a]", "ab", true}, GlobCase{"NegatedIgnoresCase", "[^a]", "A", false},
        GlobCase{"BracketMember", "[]]", "x]", true}, GlobCase{"UnclosedIsLiteral", "[abc", "x[abcx", true},
        GlobCase{"UnclosedNotASet", "[abc", "abc", false}, GlobCase{"BackslashLiteral", "a\\b", "a\\b", true},
        GlobCase{"RegexSignsLiteral", "a.b(", "a.b(", true}, GlobCase{"RegexSignsNotWild", "a.b", "axb", false},
        GlobCase{"Chinese", "中文", "Bob中文", true}),
    [](const ::testing::TestParamInfo<GlobCase>& info) { return std::string(info.param.name); });

// Random patterns over a few letters, "?", "*" and sets, against texts of
// the same letters in both cases, checked with the regular-expression engine.
TEST(GlobSearch, AgreesWithRegularExpressions) {
    // The fixed seed gives the same patterns and texts on each run, so a failing round can be
    // repeated.
    QRandomGenerator rng(17);
    // Entry i of this array and entry i of the next one mean the same thing, in glob and in
    // regular-expression form. A new token needs its partner at the same index and a larger bound
    // where t is drawn.
    const char* tokens[] = {"a", "b", "c", "?", "*", "[ab]", "[^a]", "[b-c]"};
    const char* regex[] = {"a", "b", "c", ".", ".*", "[ab]", "[^a]", "[b-c]"};
    // Six letters; the draw below is bounded by 6 and so never picks the terminating zero.
    const char letters[] = "abcABC";
    for (int round = 0; round < 3000; ++round) {
        QString pattern, rx;
        // Long ones cross the 64-position word of the scan.
        const int tokenCount = round % 10 == 0 ? 60 + rng.bounded(40) : 1 + rng.bounded(8);
        // Each tenth round builds 60 to 99 tokens, the others 1 to 8. In the long rounds three
        // draws of four take index 3, the "?", and the fourth draws from all eight tokens.
        for (int i = 0; i < tokenCount; ++i) {
            // Long patterns are mostly "?" so that some of them match.
            const int t = round % 10 == 0 && rng.bounded(4) != 0 ? 3 : rng.bounded(8);
            // One index feeds both strings, which keeps the pattern and its regular expression
            // equivalent.
            pattern += QLatin1String(tokens[t]);
            rx += QLatin1String(regex[t]);
        }
        QString text;
        // The length can be 0, so empty texts are compared too: up to 199 letters in a long round,
        // up to 11 in a short one.
        const int length = rng.bounded(round % 10 == 0 ? 200 : 12);
        for (int i = 0; i < length; ++i) text += QLatin1Char(letters[rng.bounded(6)]);
        // The text mixes both cases while the tokens are lower case, so the engine has to ignore
        // case as the matcher does. The expression is not anchored, which makes hasMatch() a
        // search anywhere in the text, like search().
        const QRegularExpression oracle(
            rx, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        ASSERT_TRUE(oracle.isValid());
        // An ASSERT, so that the first disagreement ends the test with its pattern and text
        // instead of being followed by up to 3000 more.
        ASSERT_EQ(VLGlobMatcher(pattern).search(text), oracle.match(text).hasMatch())
            << pattern.toStdString() << " in " << text.toStdString();
    }
}

TEST(GlobSearch, LongSegmentsSpanWords) {
    // 71 positions, which is more than one 64-position word holds.
    const QString run = QString(70, QLatin1Char('a')) + QLatin1Char('b');
    const VLGlobMatcher m(run);
    // The match can only start 70 letters before the b, at index 130, after many starts that came
    // to nothing.
    EXPECT_TRUE(m.search(QString(200, QLatin1Char('a')) + QLatin1Char('b')));
    // One a too few: the text has 70 letters and the pattern needs 71.
    EXPECT_FALSE(m.search(QString(69, QLatin1Char('a')) + QLatin1Char('b')));
    // Enough letters a, but the last position of the pattern is never reached without a b.
    EXPECT_FALSE(m.search(QString(200, QLatin1Char('a'))));

    // Alternating letters keep every other position alive, so a match
    // depends on the carry between the 64-position words.
    const QString ab = QStringLiteral("ab").repeated(40);
    const VLGlobMatcher alternating(ab);
    // 80 letters against 80 positions, so the match takes up the whole text.
    EXPECT_TRUE(alternating.search(ab));
    // The a at index 1 begins a run that breaks at once, since another A follows it; the full
    // match starts at index 2 and is in upper case.
    EXPECT_TRUE(alternating.search(QStringLiteral("xa") + ab.toUpper()));
    // 39 pairs and a b make 79 letters, one short of the 80 positions.
    EXPECT_FALSE(alternating.search(QStringLiteral("ab").repeated(39) + QLatin1Char('b')));
    // Each "[a]?" is two positions, so this pattern has 80 positions in 160 characters. Counting
    // characters in place of positions would fail the next two lines.
    const VLGlobMatcher withSets(QStringLiteral("[a]?").repeated(40));
    EXPECT_TRUE(withSets.search(QStringLiteral("xy") + ab));
    // The text has exactly 80 letters, so index 0 is the one possible start, and there the set at
    // index 78 meets a b.
    EXPECT_FALSE(withSets.search(QStringLiteral("ab").repeated(39) + QStringLiteral("bb")));
}

// --- the filtering list ----------------------------------------------------

class NameItem : public FilterListData {
public:
    NameItem(QString key, QString text) : m_key(std::move(key)), m_text(std::move(text)) {}
    QString key() const override { return m_key; }
    QString filterText() override { return m_text; }
    // Tells nobody about the change: neither the delegate nor the view is notified, so the new
    // text counts from the next filter pass on.
    void setText(QString text) { m_text = std::move(text); }

private:
    QString m_key;
    QString m_text;
};

// An item that is no FilterListData.
class BareItem : public VLListViewData {
public:
    // The delegate can hold this item like any other, yet there is no filterText() to ask it for.
    QString key() const override { return QStringLiteral("bare"); }
};

// Leaves emptyTips() and filteredTips() as FilterListDelegate has them, which is what
// PlainDelegateShowsAnEmptyTip looks at.
class NameDelegate : public FilterListDelegate {
public:
    QWidget* createItemWidget() override {
        auto* cell = new FilterListCell;
        cell->setFixedSize(200, 50);
        return cell;
    }
    // Binds nothing, because the tests read the delegate's list of shown items and the tip, not
    // the contents of the cells.
    void setItemWidgetByData(VLListViewData*, QWidget*) override {}
};

// Both tips are looked up anew on each call and nothing is kept here, so the language in force at
// the time of the call decides the text. The Chinese text passed along is what the tests expect
// while no added table supplies the id.
class TipDelegate : public NameDelegate {
public:
    QString emptyTips() override {
        return CVLLanguageManager::getInstance()->text(QStringLiteral("VL10119"), QStringLiteral("暂无文档"));
    }
    QString filteredTips() override {
        return CVLLanguageManager::getInstance()->text(QStringLiteral("VL10327"), QStringLiteral("无搜索结果"));
    }
};

// The static is initialised on the first call, so the table is loaded once per process and later
// calls only repeat the check. A failed ASSERT returns from this function alone; the calling test
// runs on.
void UseFixtureTable() {
    static const std::size_t loaded = chinesetopinyin::setTableFile(testpaths::DataDir("/pinyin_fixture.txt"));
    ASSERT_GT(loaded, 0u);
}

// Keys of the items shown at the moment, in list order. Comparing the result with a QStringList
// therefore checks the order as well as the selection.
QStringList ViewKeys(const VLListVidewDelegate& delegate) {
    QStringList keys;
    for (VLListViewData* item : delegate.viewDataList()) keys << item->key();
    return keys;
}

// A delegate with its items on a manual clock, and a view of 400 x 300.
template <class Delegate>
struct ListFixture {
    // The items go in before the view exists, and the delegate is set before the view gets its
    // size, so the first resize already meets the final list, filled or empty.
    explicit ListFixture(std::initializer_list<std::pair<const char*, const char*>> items) {
        UseFixtureTable();
        for (const auto& item : items)
            delegate.addData(new NameItem(QString::fromUtf8(item.first), QString::fromUtf8(item.second)), false);
        // The host is shown because isVisible() is true only when all ancestors are visible too;
        // without it no tip would count as visible.
        host.resize(600, 600);
        host.show();
        view = new FilterListView(&host);
        view->setDelegate(&delegate);
        // The tests derive the tip's expected centre from this size: 400 / 2 = 200 across and 300
        // / 2 = 150 down.
        view->setGeometry(0, 0, 400, 300);
        view->show();
    }
    // filterItem() with a pattern only schedules the pass. Moving the manual clock on by the full
    // delay runs it right here, so the keys returned are those after the pass and no real time
    // goes by.
    QStringList filter(const QString& text) {
        delegate.filterItem(text);
        clock.advance(VLListVidewDelegate::kFilterDelayMs);
        return ViewKeys(delegate);
    }
    QLabel* tip() const { return view->tipsLabel(); }
    // Where the tip's text stands, as its centre.
    QPoint tipTextCentre() const {
        // The label has a fixed width that differs from its text's, so the label's own centre
        // would not do. The text is taken as one line starting at the label's top left corner and
        // measured in the view's font.
        const QFontMetrics fm(view->font());
        return tip()->pos() + QPoint(fm.horizontalAdvance(tip()->text()) / 2, fm.height() / 2);
    }

    VLManualClock clock;  // before the delegate: its timers run on it
    Delegate delegate;
    // Declared after the delegate and so destroyed before it: the view goes with its host while
    // the delegate it points to is still alive.
    QWidget host;
    FilterListView* view = nullptr;  // child of host
};

struct FilterCase {
    const char* name;
    const char* pattern;
    // Keys in the order of the fixture's items, since the comparison counts order.
    QStringList found;
};

class FilterMatch : public ::testing::TestWithParam<FilterCase> {};

// Eight items cover Latin text, Chinese text, both joined by a semicolon, an empty text and a lone
// semicolon. One pass has to emit dataFiltered exactly once, its argument being true when no item
// is left.
TEST_P(FilterMatch, FindsItemsByTextAndPinyin) {
    ListFixture<NameDelegate> f({{"alice", "Alice"},
                                 {"zw", "张王"},
                                 {"bob", "Bob;中文"},
                                 {"anna", "Anna Bell"},
                                 {"bella", "Bella Ann"},
                                 {"none", ""},
                                 {"semi", ";"},
                                 {"nv", "女"}});
    const FilterCase& c = GetParam();
    // Created after the fixture, so signals from setting up the list are not counted.
    QSignalSpy filtered(&f.delegate, &VLListVidewDelegate::dataFiltered);
    EXPECT_EQ(f.filter(QString::fromUtf8(c.pattern)), c.found);
    ASSERT_EQ(filtered.count(), 1);
    EXPECT_EQ(filtered.at(0).at(0).toBool(), c.found.isEmpty());
}

// "ngwa" runs across two characters: 张王 reads zhangwang. "a*b" finds "Anna Bell" but not "Bella
// Ann", where no b follows an a; "b*a" is the reverse. "?" needs one character, which leaves out
// the empty text and also the lone semicolon, because the separator is not part of what is
// matched. For the same reason "bobzh" finds "Bob;中文", which reads Bobzhongwen, while "b;z" finds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterMatch,
    ::testing::Values(FilterCase{"LowerFindsUpper", "ali", {"alice"}}, FilterCase{"UpperFindsPinyin", "ZHANG", {"zw"}},
                      FilterCase{"PinyinAcrossCharacters", "ngwa", {"zw"}}, FilterCase{"PinyinOfUmlaut", "nv", {"nv"}},
                      FilterCase{"StarBetween", "a*b", {"anna"}}, FilterCase{"StarInOrder", "b*a", {"bella"}},
                      FilterCase{"QuestionFindsEveryNonEmpty", "?", {"alice", "zw", "bob", "anna", "bella", "nv"}},
                      FilterCase{"LatinPart", "bob", {"bob"}}, FilterCase{"ChinesePartByPinyin", "zhongwen", {"bob"}},
                      FilterCase{"ChinesePartAsWritten", "中文", {"bob"}},
                      FilterCase{"PartsJoinedWithoutSeparator", "bobzh", {"bob"}},
                      FilterCase{"SeparatorNotInText", "b;z", {}}, FilterCase{"NothingMatches", "xyz", {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FilterList, ItemsWithoutFilterDataDoNotMatch) {
    UseFixtureTable();
    NameDelegate delegate;
    BareItem bare;
    // The empty pattern matches even the empty text, as the named item below shows, so a false
    // here comes from the item itself and not from its text.
    EXPECT_FALSE(delegate.matchItem(VLGlobMatcher(QString()), &bare));
    EXPECT_FALSE(delegate.matchItem(VLGlobMatcher(QString()), nullptr));
    NameItem named(QStringLiteral("n"), QString());
    EXPECT_TRUE(delegate.matchItem(VLGlobMatcher(QString()), &named));
}

TEST(FilterList, PinyinTextConvertsEachPartAndJoinsThem) {
    UseFixtureTable();
    // The separator goes, Latin letters keep their case, and the parts are joined without a space.
    EXPECT_EQ(FilterListDelegate::pinyinText(QStringLiteral("Bob;中文")), QStringLiteral("Bobzhongwen"));
    // Separators alone leave only empty parts. QString compares null and empty strings as equal,
    // so either result passes.
    EXPECT_EQ(FilterListDelegate::pinyinText(QStringLiteral(";;")), QString());
    // Characters outside the table stay themselves.
    EXPECT_EQ(FilterListDelegate::pinyinText(QStringLiteral("\u4E00x")), QStringLiteral("\u4E00x"));
    // The last character lies outside the 16-bit range and takes two QChars; a conversion that
    // went QChar by QChar has to leave the pair whole.
    EXPECT_EQ(FilterListDelegate::pinyinText(QStringLiteral("Ren\u00E9e;\U0001F600")),
              QStringLiteral("Ren\u00E9e\U0001F600"));
}

// The conversions are kept by text: an item whose text changes is matched
// by its new text at the next pass.
TEST(FilterList, RenamedItemIsMatchedByItsNewText) {
    ListFixture<NameDelegate> f({{"dev", "王"}});
    // The first pass converts 王 to "wang" and keeps the conversion, which sets up the check after
    // the rename.
    EXPECT_EQ(f.filter(QStringLiteral("wang")), QStringList{"dev"});
    // The cast holds because the fixture fills its delegate with NameItems only.
    static_cast<NameItem*>(f.delegate.findData(QStringLiteral("dev")))->setText(QStringLiteral("张"));
    EXPECT_EQ(f.filter(QStringLiteral("wang")), QStringList{});
    EXPECT_EQ(f.filter(QStringLiteral("zhang")), QStringList{"dev"});
}

TEST(FilterList, ClearingOnAnEmptyListShowsTheEmptyTipCentred) {
    ListFixture<TipDelegate> f({});
    // The first resize has already shown the tip. Hiding it makes sure that the visible tip below
    // comes from filterItem().
    f.tip()->hide();
    QSignalSpy empty(&f.delegate, &VLListVidewDelegate::dataEmpty);
    // An empty pattern on an empty list is answered at once: dataEmpty(true) is emitted during the
    // call and no pass is left waiting, so the clock is not moved here.
    f.delegate.filterItem(QString());
    ASSERT_EQ(empty.count(), 1);
    EXPECT_TRUE(empty.at(0).at(0).toBool());
    EXPECT_FALSE(f.delegate.isFilterPending());
    ASSERT_TRUE(f.tip()->isVisible());
    EXPECT_EQ(f.tip()->text(), QStringLiteral("暂无文档"));
    EXPECT_EQ(f.tip()->objectName(), QStringLiteral("list_label_tips"));
    EXPECT_EQ(f.tip()->width(), FilterListView::kTipsWidth);
    const QPoint centre = f.tipTextCentre();
    // One pixel of tolerance, because halving odd widths and heights rounds down.
    EXPECT_NEAR(centre.x(), 200, 1);
    EXPECT_NEAR(centre.y(), 150, 1);
}

TEST(FilterList, EmptyListShowsTheEmptyTipUntilTheFirstItem) {
    ListFixture<TipDelegate> f({});
    // The view's first resize finds the list empty.
    ASSERT_TRUE(f.tip()->isVisible());
    EXPECT_EQ(f.tip()->text(), QStringLiteral("暂无文档"));
    f.delegate.addData(new NameItem(QStringLiteral("a"), QStringLiteral("Alice")), true);
    // The first item hides it.
    EXPECT_FALSE(f.tip()->isVisible());
}

TEST(FilterList, FilterMatchingNoneShowsTheFilteredTipCentredAndAMatchHidesIt) {
    ListFixture<TipDelegate> f({{"alice", "Alice"}, {"zw", "张王"}});
    EXPECT_FALSE(f.tip()->isVisible());
    EXPECT_EQ(f.filter(QStringLiteral("xyz")), QStringList{});
    ASSERT_TRUE(f.tip()->isVisible());
    EXPECT_EQ(f.tip()->text(), QStringLiteral("无搜索结果"));
    const QPoint centre = f.tipTextCentre();
    EXPECT_NEAR(centre.x(), 200, 1);
    EXPECT_NEAR(centre.y(), 150, 1);
    // Still centred after the view grows.
    f.view->resize(500, 400);
    EXPECT_NEAR(f.tipTextCentre().x(), 250, 1);
    EXPECT_NEAR(f.tipTextCentre().y(), 200, 1);

    EXPECT_EQ(f.filter(QStringLiteral("wang")), QStringList{"zw"});
    EXPECT_FALSE(f.tip()->isVisible());
}

TEST(FilterList, ClearingTheFilterWithItemsShowsThemAllAfterOnePass) {
    ListFixture<TipDelegate> f({{"alice", "Alice"}, {"zw", "张王"}});
    // Leaves nothing shown, so the two items seen below must have been brought back by clearing
    // the filter.
    f.filter(QStringLiteral("xyz"));
    ASSERT_TRUE(f.tip()->isVisible());
    QSignalSpy filtered(&f.delegate, &VLListVidewDelegate::dataFiltered);
    QSignalSpy empty(&f.delegate, &VLListVidewDelegate::dataEmpty);
    f.delegate.filterItem(QString());
    // Both items are in the shown list straight after the call, before the clock moves; the
    // dataFiltered signal still waits for the delayed pass.
    EXPECT_EQ(f.delegate.viewCount(), 2);
    EXPECT_EQ(filtered.count(), 0);
    f.clock.advance(VLListVidewDelegate::kFilterDelayMs);
    ASSERT_EQ(filtered.count(), 1);
    EXPECT_FALSE(filtered.at(0).at(0).toBool());
    // The list has items, so clearing reports through dataFiltered(false) and not through
    // dataEmpty as it does on an empty list.
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(ViewKeys(f.delegate), (QStringList{"alice", "zw"}));
    EXPECT_FALSE(f.tip()->isVisible());
}

TEST(FilterList, LanguageSwitchShowsTheTipInTheNewLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The ASSERT inside returns from the lambda alone, not from the test.
    auto writeTable = [&](const QString& code, const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("win_mac_%1.strings").arg(code));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed before the path is handed over, so the content has left the file's buffer by the
        // time anything reads it.
        file.close();
        CVLLanguageManager::getInstance()->addLanguageFile(code, path, false);
    };
    // Four different texts over the two tables, so the label's text alone tells both which
    // language and which of the two tips is shown.
    writeTable(QStringLiteral("fla"), "\"VL10119\" = \"No documents\";\n\"VL10327\" = \"No results\";\n");
    writeTable(QStringLiteral("flb"), "\"VL10119\" = \"Keine Dokumente\";\n\"VL10327\" = \"Keine Treffer\";\n");

    ListFixture<TipDelegate> f({{"alice", "Alice"}});
    f.filter(QStringLiteral("xyz"));
    // The list holds an item that the filter hides, so the switch must pick the filtered tip and
    // not the one for an empty list.
    ASSERT_TRUE(CVLLanguageManager::getInstance()->switchLanguage(QStringLiteral("fla"), 1));
    ASSERT_TRUE(f.tip()->isVisible());
    EXPECT_EQ(f.tip()->text(), QStringLiteral("No results"));
    // The new text has another width, so the tip has to be placed again and not just given new
    // text.
    EXPECT_NEAR(f.tipTextCentre().x(), 200, 1);

    // With every item shown the switch keeps the tip away.
    f.filter(QStringLiteral("ali"));
    ASSERT_TRUE(CVLLanguageManager::getInstance()->switchLanguage(QStringLiteral("flb"), 1));
    EXPECT_FALSE(f.tip()->isVisible());

    // An empty list shows the empty tip in the new language.
    f.delegate.clearData(false);
    // Goes back from "flb" to "fla", so this is a real change of language, this time with no items
    // in the list.
    ASSERT_TRUE(CVLLanguageManager::getInstance()->switchLanguage(QStringLiteral("fla"), 1));
    ASSERT_TRUE(f.tip()->isVisible());
    EXPECT_EQ(f.tip()->text(), QStringLiteral("No documents"));
}

TEST(FilterList, PlainDelegateShowsAnEmptyTip) {
    ListFixture<NameDelegate> f({{"alice", "Alice"}});
    f.filter(QStringLiteral("xyz"));
    EXPECT_TRUE(f.tip()->isVisible());
    // The label is shown even though its text is empty: visibility follows the filter result, not
    // the text.
    EXPECT_EQ(f.tip()->text(), QString());
}

TEST(FilterList, NewDelegateTakesOverTheTip) {
    ListFixture<TipDelegate> f({{"alice", "Alice"}});
    TipDelegate second;
    // Gives the second delegate an item, so no empty tip is due when the view takes it over.
    second.addData(new NameItem(QStringLiteral("b"), QStringLiteral("Bob")), false);
    f.view->setDelegate(&second);
    EXPECT_EQ(f.view->delegate(), &second);
    // The old delegate no longer reaches the tip.
    emit f.delegate.dataFiltered(true);
    EXPECT_FALSE(f.tip()->isVisible());
    second.filterItem(QStringLiteral("xyz"));
    // The second delegate's timer runs on the fixture's manual clock as well, so the same advance
    // completes its pass.
    f.clock.advance(VLListVidewDelegate::kFilterDelayMs);
    EXPECT_TRUE(f.tip()->isVisible());
    f.view->setTipsWidth(120);
    EXPECT_EQ(f.tip()->width(), 120);
}

// --- the cell --------------------------------------------------------------

TEST(FilterListCell, ContextMenuAnnouncesThenOpensTheCellsMenu) {
    FilterListCell cell;
    cell.resize(200, 50);
    cell.show();
    // With this policy Qt turns a context-menu request into the customContextMenuRequested signal,
    // which the test emits itself below.
    EXPECT_EQ(cell.contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(cell.menu()->objectName(), QStringLiteral("NormalMenu"));
    EXPECT_EQ(cell.menu()->parent(), &cell);
    // The cell is the parent because QMenu does not take ownership of an action added to it.
    auto* action = new QAction(QStringLiteral("Rename"), &cell);
    cell.addMenuAction(action);
    ASSERT_EQ(cell.menu()->actions().size(), 1);
    EXPECT_EQ(cell.menu()->actions().at(0), action);

    QSignalSpy shown(&cell, &FilterListCell::cellMenuShow);
    // Records whether the menu was already open while cellMenuShow was delivered. It has to stay
    // false, so that a listener can still change the menu's actions before they appear.
    bool menuOpenAfterSignal = false;
    QObject::connect(&cell, &FilterListCell::cellMenuShow, [&] { menuOpenAfterSignal = cell.menu()->isVisible(); });
    bool opened = false;
    // Queued before the request because the menu runs its own event loop: the emit below returns
    // only once the menu is closed. The timer fires inside that loop, notes that the menu is open
    // and closes it; without the close the test would hang.
    QTimer::singleShot(0, cell.menu(), [&] {
        opened = cell.menu()->isVisible();
        cell.menu()->close();
    });
    emit cell.customContextMenuRequested(QPoint(7, 9));
    ASSERT_EQ(shown.count(), 1);
    // The position is passed on unchanged, in the cell's own coordinates.
    EXPECT_EQ(shown.at(0).at(0).toPoint(), QPoint(7, 9));
    EXPECT_FALSE(menuOpenAfterSignal);
    EXPECT_TRUE(opened);
}

// --- the grouped list with empty tips --------------------------------------

class TipsGroupItem : public ListGroupData {
public:
    explicit TipsGroupItem(QString key) : m_key(std::move(key)) {}
    QString key() const override { return m_key; }
    // One group for all items, so the first one added becomes its head.
    QString groupName() override { return QStringLiteral("g"); }

private:
    QString m_key;
};

class TipsGroupCell : public ListGroupWidget {
public:
    TipsGroupCell() { setFixedSize(180, 40); }
    // The parts need not react, since the test looks only at whether the label or the list is
    // visible.
    void setHeaderVisible(bool) override {}
    void setBodyVisible(bool) override {}
    int headerHeight() override { return 10; }
};

class TipsGroupDelegate : public ListGroupDelegate {
public:
    QWidget* createItemWidget() override { return new TipsGroupCell; }
};

TEST(VlListviewWithEmptyTips, BuildsItsForm) {
    VlListviewWithEmptyTips w;
    EXPECT_EQ(w.objectName(), QStringLiteral("VlListviewWithEmptyTips"));
    EXPECT_EQ(w.size(), QSize(197, 325));
    auto* layout = qobject_cast<QVBoxLayout*>(w.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->objectName(), QStringLiteral("verticalLayout"));
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), w.tipsLabel());
    EXPECT_EQ(layout->itemAt(1)->widget(), w.listView());
    // Stretch 0 against 1: the list takes the spare height and the label keeps to what its text
    // needs.
    EXPECT_EQ(layout->stretch(0), 0);
    EXPECT_EQ(layout->stretch(1), 1);
    EXPECT_EQ(w.tipsLabel()->objectName(), QStringLiteral("emptyTips"));
    EXPECT_EQ(w.tipsLabel()->alignment(), Qt::AlignCenter);
    // isHidden() and not !isVisible(), because the form was never shown: isVisible() would be
    // false for every child, while isHidden() tells that the label itself was hidden.
    EXPECT_TRUE(w.tipsLabel()->isHidden());
    EXPECT_EQ(w.listView()->objectName(), QStringLiteral("listview"));

    QWidget parent;
    parent.setObjectName(QStringLiteral("x"));
    auto* named = new VlListviewWithEmptyTips(&parent);
    // The constructor sets a default name; a name given afterwards has to replace it.
    named->setObjectName(QStringLiteral("docs"));
    EXPECT_EQ(named->objectName(), QStringLiteral("docs"));
}

TEST(VlListviewWithEmptyTips, TipTakesTheListsPlaceWhileNothingIsShown) {
    // Comes before the delegate, whose filter timer runs on it.
    VLManualClock clock;
    TipsGroupDelegate delegate;
    delegate.initItemHeights();
    VlListviewWithEmptyTips w;
    w.setEmptyTips(QStringLiteral("Nothing here"));
    w.setFilteredTips(QStringLiteral("No match"));
    w.listView()->setDelegate(&delegate);
    // Takes no argument and works on the list's current delegate, so it has to follow
    // setDelegate().
    w.connectDelegate();
    w.connectDelegate();  // again: still one reaction per signal
    w.show();
    // The list's first layout finds it empty.
    ASSERT_TRUE(w.tipsLabel()->isVisible());
    EXPECT_EQ(w.tipsLabel()->text(), QStringLiteral("Nothing here"));
    EXPECT_FALSE(w.listView()->isVisible());

    // The list is hidden when the item arrives, and the delegate's signal has to bring it back and
    // hide the label.
    delegate.addData(new TipsGroupItem(QStringLiteral("a")), true);
    EXPECT_FALSE(w.tipsLabel()->isVisible());
    EXPECT_TRUE(w.listView()->isVisible());

    // A predicate that rejects each item leaves the list filled but shows none of it, which calls
    // for the filtered tip. The pass waits for the same delay as a text filter.
    delegate.filterData([](VLListViewData*) { return false; });
    clock.advance(VLListVidewDelegate::kFilterDelayMs);
    ASSERT_TRUE(w.tipsLabel()->isVisible());
    EXPECT_EQ(w.tipsLabel()->text(), QStringLiteral("No match"));
    EXPECT_FALSE(w.listView()->isVisible());
}

}  // namespace
