// The poll models: the list of polls, a poll's options with the ticked count,
// and the launch form.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include "panels/qml/pollslaunchmodel.h"
#include "panels/qml/pollslistitemmodeldata.h"
#include "panels/qml/pollslistmodel.h"
#include "panels/qml/pollsoptionitemmodeldata.h"
#include "panels/qml/pollsoptionmodel.h"

namespace {

// Checks the poll models directly, without a window or a server. Two helpers build row data, the
// tests append it, and the results are read back by role number, by id lookup and through signal
// spies. A row of the poll list has an option model of its own, whereas the launch form holds its
// options as rows beside the theme and poll type. A polled value of 1 counts as unanswered and 2
// does not, so a row from Poll is unanswered by default. Where a model tester is attached, it
// reports broken model rules as warnings and does not fail the test.
PollsListItemModelData Poll(int id, const QString& theme = QString(), int polled = 1) {
    PollsListItemModelData d;
    d.setPollId(id);
    d.setTheme(theme);
    d.setPolled(polled);
    return d;
}

// An option made here starts unticked, and with the default empty text the launch form does not
// count it as filled.
PollsOptionItemModelData Option(int id, const QString& text = QString()) {
    PollsOptionItemModelData d;
    d.setOptionId(id);
    d.setOptionContent(text);
    return d;
}

TEST(PollsListModelTest, RowsCarryTheirValuesUnderTheTenRoles) {
    PollsListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    PollsListItemModelData d = Poll(7, "Lunch?", 2);
    d.setLauncherEmail("a@b.c");
    d.setLauncher("Amy");
    d.setPollTime(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    d.setOptionCount(2);
    d.setTotalVotes(3);
    d.setTotalUserNum(3);
    model.appendItem(d);
    const QModelIndex at = model.index(0);
    const QHash<int, QByteArray> names = model.roleNames();
    // The position in this list decides the role number, so the order matters: pollId is 257, one
    // past Qt::UserRole, and totalUser is 265. Some role names differ from the setters, such as
    // rolePolled, and the time is expected as seconds.
    const QList<QPair<QByteArray, QVariant>> expected = {
        {"pollId", 7},       {"theme", "Lunch?"},       {"launcherEmail", "a@b.c"},
        {"launcher", "Amy"}, {"pollTime", 1700000000u}, {"rolePolled", 2},
        {"optionCount", 2},  {"totalVotes", 3},         {"totalUser", 3}};
    // Nine roles are listed above; the tenth, optionModel, holds a pointer and is checked
    // separately below.
    ASSERT_EQ(10, names.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected.at(i).first, names.value(257 + i));
        EXPECT_EQ(expected.at(i).second, model.data(at, 257 + i)) << expected.at(i).first.constData();
    }
    EXPECT_EQ("optionModel", names.value(266));
    auto* options = model.data(at, 266).value<PollsOptionModel*>();
    ASSERT_NE(nullptr, options);
    // The option model belongs to the row stored inside the model, not to the local d that was
    // appended.
    EXPECT_EQ(model.findModelInfo(7), options->parent());
    // With one row, index 1 is past the end, and 267 is the first number after the last role. Both
    // must give an invalid value.
    EXPECT_FALSE(model.data(model.index(1), 257).isValid());
    EXPECT_FALSE(model.data(at, 267).isValid());
}

TEST(PollsListModelTest, LookupsFindTheFirstRowOfAnId) {
    PollsListModel model;
    model.appendItem(Poll(5, "first"));
    model.appendItem(Poll(5, "second", 2));
    model.appendItem(Poll(6, "six", 2));
    EXPECT_EQ(nullptr, model.findModelInfo(99));
    ASSERT_NE(nullptr, model.findModelInfo(5));
    EXPECT_EQ(QStringLiteral("first"), model.findModelInfo(5)->theme());
    EXPECT_EQ(model.findModelInfo(5)->optionModel(), model.optionModelOf(5));
    EXPECT_EQ(nullptr, model.optionModelOf(99));
    // Of the three rows just the first has polled 1, so it alone counts.
    EXPECT_EQ(1, model.unansweredCount());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // An unknown id is ignored: no row is added and no change is signalled.
    model.updateItemById(Poll(99, "nobody"));
    EXPECT_EQ(0, changed.count());
    EXPECT_EQ(3, model.count());
    // Remembered so that the update below can be shown to replace the values but not the option
    // model, which a page may be bound to.
    PollsOptionModel* kept = model.optionModelOf(5);
    model.updateItemById(Poll(5, "updated", 2));
    ASSERT_EQ(1, changed.count());
    EXPECT_EQ(0, changed.at(0).at(0).toModelIndex().row());
    EXPECT_EQ(QStringLiteral("updated"), model.findModelInfo(5)->theme());
    EXPECT_EQ(kept, model.optionModelOf(5));  // the row keeps its own options
    // The update moved the first row from polled 1 to 2, which takes the count from 1 to 0.
    EXPECT_EQ(0, model.unansweredCount());
    // Three rows use the indexes 0 to 2, so 3 is one past the end and must be refused.
    EXPECT_FALSE(model.updateItem(3, Poll(1)));
}

TEST(PollsListModelTest, ClearingReleasesRowsLater) {
    PollsListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.appendItem(Poll(1));
    QPointer<PollsListItemModelData> row(model.findModelInfo(1));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clearItems();
    EXPECT_EQ(1, reset.count());
    EXPECT_EQ(0, model.count());
    EXPECT_FALSE(row.isNull());  // a page may still hold it until the loop runs
    // No event loop runs in this test, so the deferred deletes are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.isNull());
}

TEST(PollsOptionModelTest, SelectCountIsTheNumberOfTickedRows) {
    // One write to a row and the number of ticked rows expected right after it.
    struct Step {
        int row;
        bool select;
        int expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The model does not enforce single choice: "single choice moves" has to untick row 0 itself
    // before it ticks row 2, while "several ticked" climbs to 3 and falls back to 2.
    const std::vector<Case> cases = {
        {"tick then untick", {{0, true, 1}, {0, false, 0}}},
        {"tick twice", {{0, true, 1}, {0, true, 1}}},
        {"untick an unticked row", {{1, false, 0}}},
        {"single choice moves", {{0, true, 1}, {0, false, 0}, {2, true, 1}}},
        {"several ticked", {{0, true, 1}, {1, true, 2}, {2, true, 3}, {1, false, 2}}},
    };
    for (const Case& c : cases) {
        PollsOptionModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        for (int i = 1; i <= 3; ++i) model.appendItem(Option(i, QString::number(i)));
        QSignalSpy counts(&model, &PollsOptionModel::selectCountChanged);
        for (const Step& s : c.steps) {
            EXPECT_TRUE(model.setData(model.index(s.row), s.select, PollsOptionModel::SelectRole)) << c.name;
            EXPECT_EQ(s.expected, model.selectCount()) << c.name;
        }
        // The signal follows each write, not each change: "tick twice" keeps the count at 1 but
        // must signal twice.
        EXPECT_EQ(static_cast<int>(c.steps.size()), counts.count()) << c.name;
    }
}

TEST(PollsOptionModelTest, WritesByRoleAndSelectedIds) {
    PollsOptionModel model;
    for (int i = 1; i <= 4; ++i) model.appendItem(Option(i));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Four rows end at index 3, so this index is invalid and the write is refused.
    EXPECT_FALSE(model.setData(model.index(4), true, PollsOptionModel::SelectRole));
    EXPECT_TRUE(model.setData(model.index(0), "text", PollsOptionModel::OptionContentRole));
    // True here does not mean the value was stored; the state still reads 0 below.
    EXPECT_TRUE(model.setData(model.index(0), 2, PollsOptionModel::VoteStateRole));  // read-only role
    EXPECT_TRUE(model.setData(model.index(1), true, PollsOptionModel::SelectRole));
    EXPECT_TRUE(model.setData(model.index(2), true, PollsOptionModel::SelectRole));
    // The successful writes do not emit dataChanged. For ticks, selectCountChanged is the signal
    // to listen to.
    EXPECT_EQ(0, changed.count());
    EXPECT_EQ(QVariant("text"), model.data(model.index(0), PollsOptionModel::OptionContentRole));
    EXPECT_EQ(QVariant(0), model.data(model.index(0), PollsOptionModel::VoteStateRole));
    QList<int> ids;
    model.selectedOptionIds(ids);
    // Ids are one higher than row numbers here, so ticking rows 1 and 2 yields ids 2 and 3, in row
    // order.
    EXPECT_EQ(QList<int>({2, 3}), ids);
    // Clearing keeps the last count.
    model.clearItems();
    EXPECT_EQ(0, model.count());
    EXPECT_EQ(2, model.selectCount());
}

TEST(PollsLaunchModelTest, FilledOptionsAreCountedAsTheyAreTyped) {
    PollsLaunchModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    for (int i = 1; i <= 4; ++i) model.appendItem(Option(i));
    QSignalSpy filled(&model, &PollsLaunchModel::haveContentCountChanged);
    // Each step is a row, its new text and the filled count expected afterwards. Emptying row 0
    // lowers the count from 2 to 1, and replacing "no" with "maybe" leaves it at 1.
    const QList<QPair<QPair<int, QString>, int>> steps = {
        {{0, "yes"}, 1}, {{2, "no"}, 2}, {{0, ""}, 1}, {{2, "maybe"}, 1}};
    for (const auto& s : steps) {
        EXPECT_TRUE(model.setData(model.index(s.first.first), s.first.second, PollsLaunchModel::OptionContentRole));
        EXPECT_EQ(s.second, model.haveContentCount()) << s.first.second.toStdString();
    }
    // Four writes give four signals, although the last one leaves the count unchanged.
    EXPECT_EQ(steps.size(), filled.count());
    EXPECT_TRUE(model.setData(model.index(1), true, PollsLaunchModel::SelectRole));
    // The tick is read by its number, which pins the role numbering; the form publishes no role
    // 262.
    EXPECT_EQ(QVariant(true), model.data(model.index(1), 261));
    EXPECT_FALSE(model.roleNames().contains(262));
}

TEST(PollsLaunchModelTest, ResetEmptiesTheForm) {
    PollsLaunchModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.appendItem(Option(1, "a"));
    model.setPollType(2);
    model.setTheme("topic");
    model.setLauncher("me");
    // Brings the counter up to date with the filled option, so that the 0 expected after the reset
    // is a real change.
    model.countFilledOptions();
    // Attached after the setters above, so the counts at the end belong to the reset alone.
    QSignalSpy types(&model, &PollsLaunchModel::pollTypeChanged);
    QSignalSpy themes(&model, &PollsLaunchModel::themeChanged);
    model.resetLaunch();
    EXPECT_EQ(0, model.count());
    EXPECT_EQ(1, model.pollType());
    EXPECT_TRUE(model.theme().isEmpty());
    EXPECT_TRUE(model.launcher().isEmpty());
    EXPECT_EQ(0, model.haveContentCount());
    EXPECT_EQ(1, types.count());
    EXPECT_EQ(1, themes.count());
}

TEST(PollsItemDataTest, SettersAlwaysEmitAndCopiesCarryEveryValue) {
    PollsListItemModelData row;
    QSignalSpy polled(&row, &PollsListItemModelData::polledChanged);
    row.setPolled(1);
    row.setPolled(1);
    EXPECT_EQ(2, polled.count());
    // Lives on the stack and is shared by plain pointer, so the row data must not delete it. It is
    // declared before source and copy and therefore outlives both.
    PollsOptionModel options;
    PollsListItemModelData source = Poll(3, "t", 2);
    source.setOptionModel(&options);
    PollsListItemModelData copy(source);
    EXPECT_EQ(nullptr, copy.parent());
    EXPECT_EQ(&options, copy.optionModel());  // a copy shares the pointer
    EXPECT_EQ(2, copy.polled());
    QSignalSpy models(&row, &PollsListItemModelData::optionModelChanged);
    // Assignment into an existing row must notify as a setter does, so that bindings on that row
    // see the new option model.
    row = source;
    EXPECT_EQ(1, models.count());
    EXPECT_EQ(QStringLiteral("t"), row.theme());
}

}  // namespace
