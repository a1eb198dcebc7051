// "My devices" and the add-device dialog as the program shows them
// (offscreen): the program's QML engine and singletons, the device service
// on the local device server.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "../support/eventwait.h"
#include "devices/brambledevicemgr.h"
#include "devices/bramblemodel.h"
#include "devices/vladdbrambledevicewinmgr.h"
#include "devices/vlbrambledevicewinmgr.h"
#include "qml/qmlresources.h"
#include "r7testsupport.h"
#include "shell/loginusermgr.h"
#include "top/vlqmlengine.h"

namespace {

using r7test::kA;
using r7test::kB;

// Searches depth first and returns the first match: QObject children, then visual children, then a
// window's content item. The visual children matter because items made by a view need not be
// QObject children of the item that shows them. A null root gives null, so the result of window()
// can be passed in before the window exists.
QObject* find(QObject* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name) return root;
    for (QObject* child : root->children())
        if (QObject* hit = find(child, name)) return hit;
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (QObject* hit = find(child, name)) return hit;
    if (auto* win = qobject_cast<QQuickWindow*>(root)) return find(win->contentItem(), name);
    return nullptr;
}

// The texts of the toasts shown now.
QStringList toasts() {
    QStringList out;
    // A toast is told from other windows by having a "tips" property. Hidden ones are left out.
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->property("tips").isValid()) out << w->property("tips").toString();
    return out;
}

// Types the text into the window's focused item.
void type(QWindow* win, const QString& text) {
    // Works for Latin-1 text only, as toLatin1() turns other characters into 0. The keys go to the
    // window, so some item in it must have the focus.
    for (QChar c : text) QTest::keyClick(win, c.toLatin1());
}

// Open confirmation pop-ups.
int popups() {
    int n = 0;
    // A confirmation is recognised by its "okBtnText" property, and only visible ones count.
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->property("okBtnText").isValid()) ++n;
    return n;
}

// Runs the real QML windows with nobody signed in, so adding and deleting need no REST server.
// Each test gets new singletons and a new engine, shows a window through its manager, finds items
// by object name and compares them with the device manager's model and the local device server.
class DeviceWindowTest : public r7test::R7Fixture {
protected:
    void SetUp() override {
        R7Fixture::SetUp();
        // A static initialiser runs once per process, so the resources are registered a single
        // time however many tests use this fixture.
        static const bool resources = [] {
            initQmlResources();
            return true;
        }();
        (void)resources;
        // The singletons come before the engine, whose QML uses them from the moment it is set up.
        createQmlSingletons();
        if (!LoginUserMgr::getInstance()) LoginUserMgr::createInstance();
        LoginUserMgr::getInstance()->setLoginUser(LoginUser());
        m_engine = std::make_unique<VlQmlEngine>();
        m_engine->setup();
        // Not created here: the calls above must have made it. If it is missing, the fatal failure
        // keeps the test body from running.
        mgr = BrambleDeviceMgr::getInstance();
        ASSERT_NE(mgr, nullptr);
    }
    // The reverse of SetUp: windows are closed, then the engine goes while the singletons its QML
    // uses still exist, and the base fixture comes last.
    void TearDown() override {
        for (QWindow* w : QGuiApplication::topLevelWindows()) w->close();
        m_engine.reset();
        destroyQmlSingletons();
        R7Fixture::TearDown();
    }
    // Looks among the engine's root objects only. Null means not loaded yet, or a root of that
    // name that is no window, and find() accepts that null.
    QQuickWindow* window(const char* name) const {
        for (QObject* root : m_engine->rootObjects())
            if (root->objectName() == QLatin1String(name)) return qobject_cast<QQuickWindow*>(root);
        return nullptr;
    }
    // Shows "My devices" and returns its content once the first refresh ended.
    QObject* showList() {
        VlBrambleDeviceWinMgr::getInstance()->show();
        QObject* content = nullptr;
        // The window is looked up anew in each round because it may be loaded some time after
        // show(). After a timeout the content may be null, so callers check it before use.
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            content = find(window("VlBrambleDeviceWin"), QStringLiteral("brambleDeviceContainer"));
            return content && content->property("refreshed").toBool();
        }));
        return content;
    }
    // The add dialog has nothing to refresh, so finding its content is enough.
    QObject* showAdd() {
        VlAddBrambleDeviceWinMgr::getInstance()->show();
        QObject* content = nullptr;
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            content = find(window("VlAddBrambleDeviceWin"), QStringLiteral("addBrambleDeviceContainer"));
            return content != nullptr;
        }));
        return content;
    }
    // The row item of the list's first row.
    QQuickItem* firstRow(QObject* content) {
        auto* list = qobject_cast<QQuickItem*>(find(content, QStringLiteral("deviceList")));
        QQuickItem* row = nullptr;
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            // itemAtIndex gives null until the view has built the row, hence the polling. It is
            // called by name because the list view's C++ class is not part of Qt's public API.
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0));
            return row != nullptr;
        }));
        return row;
    }
    // The row must contain an item of that name, as the result of the search is used directly.
    static QString text(QObject* row, const char* name) {
        return find(row, QString::fromLatin1(name))->property("text").toString();
    }

    BrambleDeviceMgr* mgr = nullptr;
    // Held by pointer so that TearDown can end the engine at the right moment, before the
    // singletons.
    std::unique_ptr<VlQmlEngine> m_engine;
};

TEST_F(DeviceWindowTest, StateColumnTable) {
    // The device has to be in place before the load, which fills the rows that showList() then
    // refreshes.
    setLocalDevices({static_cast<int>(kA)});
    mgr->loadLocalDevices();
    QObject* content = showList();
    ASSERT_NE(content, nullptr);
    QQuickItem* row = firstRow(content);
    ASSERT_NE(row, nullptr);
    // The nine digits of 123456789 are shown in groups of three.
    EXPECT_EQ(text(row, "idText"), QStringLiteral("ID:123-456-789"));
    // One state and what its row must show: the text and colour of the state column and the colour
    // of the name.
    struct Case {
        int state;
        QString text;
        QColor color;
        QColor nameColor;
    };
    const QColor grey("#BFBFBF"), green("#00b12e"), red("#ff0000"), dark("#333333");
    // The texts mean offline, online, busy and abnormal. States 1 and 2 look the same. State 4
    // shares its text with 5 and -1 but is grey like offline, while those two, standing for values
    // outside the known range, are red with a dark name.
    const Case cases[] = {
        {0, QStringLiteral("离线"), grey, grey},  {1, QStringLiteral("在线"), green, dark},
        {2, QStringLiteral("在线"), green, dark}, {3, QStringLiteral("忙碌"), red, dark},
        {4, QStringLiteral("异常"), grey, grey},  {5, QStringLiteral("异常"), red, dark},
        {-1, QStringLiteral("异常"), red, dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The state is written straight into the model, with no push from the server, and the same
        // row item must follow by its bindings before the next line reads it.
        ASSERT_TRUE(mgr->brambleModel()->setDataById(kA, BrambleModel::BrambleStatusRole, c.state));
        QObject* state = find(row, QStringLiteral("stateText"));
        EXPECT_EQ(state->property("text").toString(), c.text);
        EXPECT_EQ(state->property("color").value<QColor>(), c.color);
        EXPECT_EQ(find(row, QStringLiteral("nameText"))->property("color").value<QColor>(), c.nameColor);
    }
}

TEST_F(DeviceWindowTest, NoDevicesTextOnlyOnceTheRefreshHasEnded) {
    // A stored device the list does not show yet: the refresh asks for it.
    setLocalDevices({static_cast<int>(kA)});
    // Holding the replies before the window opens keeps its first refresh pending, so the state in
    // between can be looked at.
    peer().shaping().holdReplies = true;
    // showList() cannot be used here, since it waits for the very refresh that is being held.
    VlBrambleDeviceWinMgr::getInstance()->show();
    QObject* content = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        content = find(window("VlBrambleDeviceWin"), QStringLiteral("brambleDeviceContainer"));
        return content != nullptr;
    }));
    QObject* empty = find(content, QStringLiteral("emptyText"));
    // An empty list during the refresh must look busy and must not claim that there are no
    // devices.
    EXPECT_TRUE(find(content, QStringLiteral("busyOverlay"))->property("visible").toBool());
    EXPECT_FALSE(empty->property("visible").toBool());
    // Holding is switched off before the release, so that replies made from then on go straight
    // out.
    peer().shaping().holdReplies = false;
    peer().releaseHeld();
    // The stored device was not loaded into the model, so the list is still empty when the refresh
    // ends and the text may appear.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return empty->property("visible").toBool(); }));
    EXPECT_EQ(empty->property("text").toString(), QStringLiteral("暂无设备"));
    EXPECT_FALSE(find(content, QStringLiteral("busyOverlay"))->property("visible").toBool());
}

TEST_F(DeviceWindowTest, OneConfirmationAtATimeAndItsYesRemovesTheDevice) {
    setLocalDevices({static_cast<int>(kA), static_cast<int>(kB)});
    mgr->loadLocalDevices();
    QObject* content = showList();
    ASSERT_NE(content, nullptr);
    // The same map is given to the confirmation and, further down, back with its yes. The tags in
    // the name show how markup is treated.
    QVariantMap rowData{{"brambleId", static_cast<int>(kA)}, {"brambleName", QStringLiteral("<b>A</b>")}};
    QMetaObject::invokeMethod(content, "confirmDelete", Q_ARG(QVariant, rowData));
    // The second call comes while the first confirmation is open and must not add another.
    QMetaObject::invokeMethod(content, "confirmDelete", Q_ARG(QVariant, rowData));
    ASSERT_TRUE(testsupport::WaitUntil([] { return popups() == 1; }));
    QObject* popup = content->property("confirmPopup").value<QObject*>();
    ASSERT_NE(popup, nullptr);
    // The name stands in the message exactly as given, tags included.
    EXPECT_EQ(popup->property("msg").toString(), QStringLiteral("确定将<b>A</b>删除？"));
    // Sends the pop-up's own signal in place of a mouse click, with the row data that tells which
    // device to remove.
    QMetaObject::invokeMethod(popup, "okClicked", Q_ARG(QVariant, rowData));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return mgr->brambleModel()->rowCount() == 1; }));
    EXPECT_FALSE(HardwareDB::getInstance()->contains(HardwareDetail::Bramble, static_cast<int>(kA)));
}

TEST_F(DeviceWindowTest, NameEditorStopsAt24AndABlankNameToastsAndKeepsTheFocus) {
    setLocalDevices({static_cast<int>(kA)});
    mgr->loadLocalDevices();
    QObject* content = showList();
    ASSERT_NE(content, nullptr);
    QQuickItem* row = firstRow(content);
    ASSERT_NE(row, nullptr);
    QQuickWindow* win = window("VlBrambleDeviceWin");
    // An item can have active focus only in an active window, and the focus checks below rely on
    // that.
    win->requestActivate();
    QMetaObject::invokeMethod(row, "startEdit");
    auto* editor = qobject_cast<QQuickItem*>(find(row, QStringLiteral("nameEditor")));
    ASSERT_TRUE(editor->hasActiveFocus());
    // The editor opens for a row that has a name, so it is emptied first and the limit is counted
    // on the typed text alone.
    editor->setProperty("text", QString());
    // These are 30 characters, 26 letters and 4 digits. The 24th is x, so y, z and the digits are
    // dropped.
    type(win, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_EQ(editor->property("text").toString(), QStringLiteral("abcdefghijklmnopqrstuvwx"));

    // Spaces only: the editor stays open with the focus, and says why.
    editor->setProperty("text", QStringLiteral("   "));
    // Losing the focus is what makes the editor try to save. With a blank name it has to take the
    // focus back.
    editor->setFocus(false);
    ASSERT_TRUE(testsupport::WaitUntil([] { return toasts().contains(QStringLiteral("输入设备名称")); }))
        << toasts().join("|").toStdString();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->hasActiveFocus());

    // A name goes to the device; the row follows its answer.
    editor->setProperty("text", QStringLiteral("  Hall  "));
    // The spaces around the name are removed before it is sent, so both the row and the device end
    // up with plain Hall.
    QTest::keyClick(win, Qt::Key_Return);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return text(row, "nameText") == QStringLiteral("Hall"); }));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(peer().device(kA)->name, QStringLiteral("Hall"));
}

// Typed right after the dialog opened, with no click into the field first.
TEST_F(DeviceWindowTest, TheIdFieldTakesTheKeysAsSoonAsTheDialogOpens) {
    QObject* content = showAdd();
    ASSERT_NE(content, nullptr);
    QQuickWindow* win = window("VlAddBrambleDeviceWin");
    auto* field = qobject_cast<QQuickItem*>(find(content, QStringLiteral("idField")));
    ASSERT_TRUE(win && field);
    // Nothing here gives the field the focus, so the keys arrive only if the dialog did that on
    // opening.
    type(win, QStringLiteral("1234"));
    // The hyphen comes in with the fourth digit.
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("123-4"));
}

TEST_F(DeviceWindowTest, IdFieldTable) {
    QObject* content = showAdd();
    ASSERT_NE(content, nullptr);
    QQuickWindow* win = window("VlAddBrambleDeviceWin");
    auto* field = qobject_cast<QQuickItem*>(find(content, QStringLiteral("idField")));
    QObject* add = find(content, QStringLiteral("addButton"));
    ASSERT_TRUE(field && add);
    // Typed keys go to the focused item, so the cases that type need the field to have it.
    field->forceActiveFocus();
    struct Case {
        const char* typed;  // typed at the end, or (with paste) put in whole
        bool paste;
        QString text;
        bool addEnabled;
    };
    // The field keeps digits only, nine at most, and groups them by three. So 12-3456 is regrouped
    // to 123-456, and the tenth digit of 1234567890 is lost. The add button is enabled only by a
    // full nine digits.
    const Case cases[] = {
        {"123456", false, "123-456", false},
        {"12345678", false, "123-456-78", false},
        {"123456789", false, "123-456-789", true},
        {"1234567890", false, "123-456-789", true},
        {"12a", false, "12", false},
        {"ab-c", false, "", false},
        {"12 34 56 78 90", true, "123-456-789", true},
        {"123-456-789", true, "123-456-789", true},
        {"12-3456", true, "123-456", false},
        {"x1y2", true, "12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for every case, or the digits of the case before would count towards the nine.
        field->setProperty("text", QString());
        if (c.paste)
            field->setProperty("text", QString::fromLatin1(c.typed));
        else
            type(win, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->property("text").toString(), c.text);
        EXPECT_EQ(add->property("enabled").toBool(), c.addEnabled);
    }
    // A letter typed in the middle goes, and the cursor stays where it was.
    field->setProperty("text", QStringLiteral("123-456"));
    field->setProperty("cursorPosition", 2);
    type(win, QStringLiteral("x"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("123-456"));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 3);

    // Enter sends whatever digits there are, with no format check.
    field->setProperty("text", QStringLiteral("123-45"));
    // Five digits leave the add button disabled, yet the Enter key takes its own way and sends
    // them.
    QTest::keyClick(win, Qt::Key_Return);
    // The hyphens belong to the display only and are removed before sending.
    EXPECT_EQ(content->property("lastSentId").toString(), QStringLiteral("12345"));
    ASSERT_TRUE(waitSent(1));
    EXPECT_EQ(sent().front().r7id, 12345u);
    // Its information query follows the not-valid answer; both are in
    // before the next test.
    ASSERT_TRUE(waitSent(2));
    sync();
}

TEST_F(DeviceWindowTest, AFreeDeviceClosesTheDialogAndIsListedOnTop) {
    setLocalDevices({static_cast<int>(kA)});
    mgr->loadLocalDevices();
    QObject* content = showAdd();
    ASSERT_NE(content, nullptr);
    // Toasts of earlier windows may still be fading.
    const QStringList earlier = toasts();
    find(content, QStringLiteral("idField"))->setProperty("text", QStringLiteral("987654321"));
    // Sends the button's signal directly, so the test needs no position to click at.
    QMetaObject::invokeMethod(find(content, QStringLiteral("addButton")), "clicked");
    // The dialog closes only after the device service has answered, hence the wait.
    ASSERT_TRUE(testsupport::WaitUntil([] { return !VlAddBrambleDeviceWinMgr::getInstance()->showState(); }));
    for (const QString& t : toasts()) EXPECT_TRUE(earlier.contains(t)) << t.toStdString();
    // The add gives kB the newest add time, which puts it above the device loaded earlier.
    EXPECT_EQ(mgr->brambleModel()->index(0).data(BrambleModel::BrambleIdRole).toInt(), static_cast<int>(kB));
    EXPECT_EQ(mgr->brambleModel()->rowCount(), 2);
}

}  // namespace
