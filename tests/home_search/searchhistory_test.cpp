// The search history: the exact file QSettings writes, the order rules of the
// list (move to top, five at most, case sensitive), several users in one
// file, and what a damaged or hand-edited file loads as.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <limits>
#include <memory>

#include "searchfixture.h"

namespace {

using searchtest::fileBytes;
using searchtest::rows;
using searchtest::setUser;
using searchtest::writeFile;

// Runs the search history store and its list model against a real settings file. The fixture logs
// in user 42, builds a store and removes the file it names. Then record adds texts through the
// store, rows reads the list and bytes reads the file, so memory and disk are compared separately.
// After setUser a test calls load or empties the model before it records, so no rows of the former
// user stay in the list. The last test drives the model alone, without user or file.
class SearchHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUser(42);
        m_history = std::make_unique<VlSearchHistoricalImpl>();
        QFile::remove(m_history->filePath());
    }
    void TearDown() override {
        // The store outlives the login manager, since the fixture's members are destroyed only
        // after TearDown, so its destructor must not need a logged-in user.
        QFile::remove(m_history->filePath());
        LoginUserMgr::destroyInstance();
    }
    void record(const QStringList& oldestFirst) {
        for (const QString& text : oldestFirst) m_history->addSearchHistorical(text);
    }
    QByteArray bytes() const { return fileBytes(m_history->filePath()); }

    std::unique_ptr<VlSearchHistoricalImpl> m_history;
};

TEST_F(SearchHistoryTest, FileHoldsOneArrayPerUserNewestFirst) {
    EXPECT_TRUE(QFileInfo(m_history->filePath()).fileName() == QStringLiteral("searchHistorical.ini"));
    EXPECT_TRUE(m_history->filePath().contains(QStringLiteral("/Velmora/")));
    record({"team", "budget"});
    EXPECT_EQ(bytes(), QByteArray("[42]\n1\\record=budget\n2\\record=team\nsize=2\n"));
}

TEST_F(SearchHistoryTest, OrderRules) {
    const struct {
        const char* name;
        QStringList before;  // oldest first, as recorded
        QString add;
        QStringList after;  // as shown, newest first
    } cases[] = {
        {"new text on top", {"a", "b"}, "c", {"c", "b", "a"}},
        {"third of three moves up, others keep order", {"a", "b", "c"}, "a", {"a", "c", "b"}},
        {"top stays top", {"a", "b"}, "b", {"b", "a"}},
        {"sixth drops the oldest", {"1", "2", "3", "4", "5"}, "6", {"6", "5", "4", "3", "2"}},
        {"known text when full drops nothing", {"1", "2", "3", "4", "5"}, "2", {"2", "5", "4", "3", "1"}},
        {"case makes two entries", {"Budget"}, "budget", {"budget", "Budget"}},
        {"empty text is not recorded", {"a"}, "", {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list and the user's group, so that entries left by the previous row do not
        // count towards the five.
        m_history->clearSearchHistorical();
        record(c.before);
        // A known text has to leave its old place before the limit is applied. With 5 4 3 2 1
        // shown, adding 2 gives 5 4 3 1 and then 2 5 4 3 1; dropping the oldest first would lose
        // 1.
        m_history->addSearchHistorical(c.add);
        EXPECT_EQ(rows(m_history.get()), c.after);
        // What was saved loads back the same.
        VlSearchHistoricalImpl again;
        // A second store is read, because m_history would still hold the rows in memory even if
        // saving had failed.
        again.load();
        EXPECT_EQ(rows(&again), c.after);
    }
}

TEST_F(SearchHistoryTest, UsersShareTheFileAndClearOnlyTheirOwn) {
    record({"team", "budget"});
    const QByteArray onlyFortyTwo = bytes();

    setUser(7);
    m_history->load();
    EXPECT_TRUE(rows(m_history.get()).isEmpty());
    record({"roadmap"});
    EXPECT_TRUE(bytes().contains("[7]\n1\\record=roadmap\nsize=1\n"));
    EXPECT_TRUE(bytes().contains("[42]\n1\\record=budget\n2\\record=team\nsize=2\n"));

    m_history->clearSearchHistorical();
    EXPECT_TRUE(rows(m_history.get()).isEmpty());
    // Equal bytes mean that user 7's section is gone entirely, with no empty header or size=0 left
    // behind.
    EXPECT_EQ(bytes(), onlyFortyTwo);

    setUser(42);
    m_history->load();
    EXPECT_EQ(rows(m_history.get()), (QStringList{"budget", "team"}));

    // Emptying the model alone leaves the file.
    m_history->clearSearchHistoricalModelData();
    EXPECT_TRUE(rows(m_history.get()).isEmpty());
    EXPECT_EQ(bytes(), onlyFortyTwo);
}

TEST_F(SearchHistoryTest, GroupIsTheDecimalUserId) {
    const struct {
        // The largest value is 2^64 - 1; converted through a signed 64-bit number it would be
        // written as [-1].
        quint64 id;
        QByteArray section;
    } cases[] = {
        {0, "[0]\n"},  // nobody logged in
        {42, "[42]\n"},
        {std::numeric_limits<quint64>::max(), "[18446744073709551615]\n"},
    };
    const QString path = m_history->filePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QFile::remove(path);
        setUser(c.id);
        m_history->clearSearchHistoricalModelData();
        record({"x"});
        EXPECT_EQ(m_history->filePath(), path);
        EXPECT_EQ(bytes(), c.section + "1\\record=x\nsize=1\n");
    }
}

TEST_F(SearchHistoryTest, TextsThatLookLikeIniSyntaxStayTexts) {
    // These characters mean something in an INI file: = ends a key, [ opens a section, ; starts a
    // comment, a comma separates list items and quotes enclose a value. Five texts also just fit
    // the limit, so none is dropped.
    const QStringList texts = {QStringLiteral("a=b"), QStringLiteral("[42]\nsize=9"), QStringLiteral("x; y, z"),
                               QStringLiteral("\"quoted\""), QStringLiteral("会议 budget")};
    record(texts);
    VlSearchHistoricalImpl again;
    again.load();
    EXPECT_EQ(rows(&again), (QStringList{texts[4], texts[3], texts[2], texts[1], texts[0]}));
    // The user's group is still the only section.
    QList<QByteArray> sections;
    for (const QByteArray& line : bytes().split('\n'))
        if (line.startsWith('[')) sections << line;
    EXPECT_EQ(sections, (QList<QByteArray>{"[42]"}));
}

TEST_F(SearchHistoryTest, DamagedOrEditedFilesLoadSafely) {
    const struct {
        const char* name;
        QByteArray file;
        QStringList rows;
    } cases[] = {
        {"no file", QByteArray(), {}},
        {"not an ini file", QByteArray("\x01\x02garbage\xff", 11), {}},
        {"size beyond the kept five",
         "[42]\n1\\record=a\n2\\record=b\n3\\record=c\n4\\record=d\n5\\record=e\n6\\record=f\nsize=100000\n",
         {"a", "b", "c", "d", "e"}},
        {"negative size", "[42]\n1\\record=a\nsize=-3\n", {}},
        {"size not a number", "[42]\n1\\record=a\nsize=many\n", {}},
        {"missing record reads empty", "[42]\n2\\record=b\nsize=2\n", {"", "b"}},
        {"unquoted list value", "[42]\n1\\record=a, b\nsize=1\n", {"a, b"}},
        {"other user's group only", "[7]\n1\\record=a\nsize=1\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_history->filePath());
        if (!c.file.isNull()) writeFile(m_history->filePath(), c.file);
        VlSearchHistoricalImpl fresh;
        // load reports true even when there is no file or the file is garbage, so its result does
        // not tell whether rows were found.
        EXPECT_TRUE(fresh.load());
        // QSettings reads an unquoted value with a comma as a list, so load has to give it back as
        // the single text a, b. A gap in the records stays as an empty row, although adding an
        // empty text is refused.
        EXPECT_EQ(rows(&fresh), c.rows);
    }
}

TEST(SearchHistoryModelTest, RowsRolesAndNotifications) {
    VlSearchHistoricalModel model;
    // Checks the model's index and signal rules as it changes and aborts the run at the first
    // breach.
    QAbstractItemModelTester checked(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy counts(&model, &VlSearchHistoricalModel::countChanged);

    model.append(QStringLiteral("b"));
    model.prepend(QStringLiteral("a"));
    model.append(QStringLiteral("B"));
    ASSERT_EQ(inserted.size(), 3);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(1).at(2).toInt(), 0);
    EXPECT_EQ(inserted.at(2).at(1).toInt(), 2);
    // 257 is Qt::UserRole + 1, the number behind the role a QML delegate calls name.
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "name"}}));
    EXPECT_EQ(model.data(model.index(0), 257).toString(), QStringLiteral("a"));
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(3), 257).isValid());
    EXPECT_EQ(model.indexOf(QStringLiteral("B")), 2);
    EXPECT_EQ(model.indexOf(QStringLiteral("c")), -1);
    QString text;
    EXPECT_FALSE(model.at(3, text));
    EXPECT_TRUE(model.at(1, text));
    EXPECT_EQ(text, QStringLiteral("b"));

    model.removeAt(7);
    model.removeAt(-1);
    EXPECT_TRUE(removed.isEmpty());
    model.clear();
    // clear removes row by row instead of resetting the model: three removals, each with its
    // countChanged, which gives the 2, 1, 0 at the end of seen.
    EXPECT_EQ(removed.size(), 3);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.count(), 0);
    QList<int> seen;
    for (const QList<QVariant>& args : counts) seen << args.at(0).toInt();
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 2, 1, 0}));
}

}  // namespace
