// The settings window as the program shows it (offscreen, and its typed keys
// under xvfb-run): the page each opener lands on, a second opener while the
// window is up, OK saving every page shown in this opening, Cancel, the shown
// flag the tray follows, the language switch on OK, and the window's frame.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "../support/eventwait.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "im/homerestenv.h"
#include "im/vlmeetingstatus.h"
#include "qml/qmlresources.h"
#include "settings/systemnavigationmodel.h"
#include "settings/vlsystemsettingmgr.h"
#include "settingsfixture.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/meetingsetting.h"
#include "shell/shareconfig.h"
#include "shell/vlscreen.h"
#include "shell/vlsignaler.h"
#include "top/systemimpl.h"
#include "top/vlsystemtray.h"

namespace {

// Gives the tests here one common limit, 20000 times the support scale, so that slower runs are
// tuned in one place. Callers wrap the result in an ASSERT or EXPECT.
bool waitFor(const std::function<bool()>& done) {
    return testsupport::WaitUntil(done, 20000 * testsupport::kWaitScale);
}

// Depth-first search by objectName that returns the first match, the root itself included. A null
// root gives null, so the result of one lookup can be passed straight into another; a caller must
// check for null before it reads a property.
QObject* find(QObject* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name) return root;
    for (QObject* child : root->children())
        if (QObject* hit = find(child, name)) return hit;
    // An item's visual parent can differ from its QObject parent, as with delegates made by a
    // Repeater, so children() alone would miss items that are on screen.
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (QObject* hit = find(child, name)) return hit;
    // A window is no item itself; its item tree starts at contentItem().
    if (auto* win = qobject_cast<QQuickWindow*>(root)) return find(win->contentItem(), name);
    return nullptr;
}

// The window's content of this opening: a content dropped at the last close
// may wait for its deletion, out of the window's item tree.
QObject* liveContent(QQuickWindow* win) {
    // No window is a normal answer while polling: window() returns null when the engine holds no
    // root of that name.
    if (win == nullptr) return nullptr;
    // Breadth-first walk over the visual tree only. QObject children are left out on purpose,
    // since a dropped content could still be found among them.
    QList<QQuickItem*> todo{win->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem* item = todo.takeFirst();
        // An item taken out of the scene has no window, so the second test accepts only a content
        // that belongs to this window now.
        if (item->objectName() == QLatin1String("systemSettingContainer") && item->window() == win) return item;
        todo << item->childItems();
    }
    return nullptr;
}

// Adds a real QML engine and the settings window to the shared fixture. The helpers reach the QML
// side by name, through properties such as "stack", "impl" and "pageKey" and through invokable
// methods, so a renamed QML property shows up here as a null pointer or an empty value at run time
// and not as a compile error.
class SettingsWindowTest : public SettingsFixture {
protected:
    // The base part runs first: it stores the configuration, creates the singletons and loads the
    // settings before the engine is set up on top of them.
    void SetUp() override {
        SettingsFixture::SetUp();
        // SetUp runs once for each test, but a static local is initialised once per process, so
        // the resources are registered a single time.
        static const bool resources = [] {
            initQmlResources();
            return true;
        }();
        (void)resources;
        m_engine = std::make_unique<VlQmlEngine>();
        m_engine->setup();
        mgr = VlSystemSettingMgr::getInstance();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use mgr
        // without checking it.
        ASSERT_NE(nullptr, mgr);
    }
    // Tears down in the reverse order of SetUp: windows, then the engine with its QML objects,
    // then the singletons that the base destroys. QML objects that outlived the singletons could
    // still have bindings to them.
    void TearDown() override {
        // Some tests end with the window still up, and a failed ASSERT can leave it open in the
        // others.
        for (QWindow* w : QGuiApplication::topLevelWindows()) w->close();
        m_engine.reset();
        SettingsFixture::TearDown();
    }
    // Changes only the local login record, with no server involved: id 1001 stands for a signed-in
    // user and 0 for none.
    void signIn(bool in) {
        LoginUser user;
        user.setUserId(in ? 1001 : 0);
        LoginUserMgr::getInstance()->setLoginUser(user);
    }
    // Looks the window up again on each call instead of keeping a pointer, and gives null if no
    // root object has the name.
    QQuickWindow* window() const {
        for (QObject* root : m_engine->rootObjects())
            if (root->objectName() == QLatin1String("VlSystemSettingWin")) return qobject_cast<QQuickWindow*>(root);
        return nullptr;
    }
    // Opens with these keys, as every opener does, and returns the content
    // once the window has really appeared.
    QObject* open(const QString& page, const QString& audioPage) {
        // Both keys must be set before show(): once the window is up, new keys no longer move the
        // page.
        mgr->setInitPageKey(page);
        mgr->setAudioInitPageKey(audioPage);
        mgr->show();
        return shown();
    }
    // Waits until the opening has settled: a live content, the manager's flag set, a page on the
    // stack and no transition running. It uses EXPECT because ASSERT cannot be used in a function
    // that returns a value; after a timeout the content may be null, so callers assert it
    // themselves.
    QObject* shown() {
        QObject* content = nullptr;
        EXPECT_TRUE(waitFor([&] {
            // Fetched again on each poll, because the content of an earlier opening can be
            // replaced by a new one while waiting.
            content = liveContent(window());
            return content != nullptr && mgr->showState() && pageOnView(content) != nullptr &&
                   !stack(content)->property("busy").toBool();
        }));
        return content;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is
    // recorded and the caller goes on.
    void closeAndWait() {
        mgr->close();
        ASSERT_TRUE(waitFor([&] { return !mgr->showState(); }));
    }
    static QObject* stack(QObject* content) { return content->property("stack").value<QObject*>(); }
    // Null while the content has no stack or the stack is empty, which lets shown() and
    // switchToRow() poll it from the start.
    static QObject* pageOnView(QObject* content) {
        QObject* s = stack(content);
        return s ? s->property("currentItem").value<QObject*>() : nullptr;
    }
    // The type in Q_RETURN_ARG has to match the declared return type of getModel; on a mismatch
    // the call fails and rows stays null.
    static SystemNavigationModel* model(QObject* content) {
        QObject* impl = content->property("impl").value<QObject*>();
        SystemNavigationModel* rows = nullptr;
        QMetaObject::invokeMethod(impl, "getModel", Q_RETURN_ARG(SystemNavigationModel*, rows));
        return rows;
    }
    // Turns the highlighted row into its page key through the model. For the message and share
    // pages the opener test expects an empty key here.
    static QString currentRowKey(QObject* content) {
        QObject* list = content->property("navList").value<QObject*>();
        return model(content)->getPageKey(list->property("currentIndex").toInt());
    }
    // Finds the row by its key, so tests do not depend on row numbers. Returns false if no row has
    // the key, or if the page does not arrive in time.
    bool switchToRow(QObject* content, const QString& key) {
        SystemNavigationModel* rows = model(content);
        for (int i = 0; i < rows->count(); ++i) {
            if (rows->getPageKey(i) != key) continue;
            QVariant ok;
            // An untyped QML function takes and returns QVariant, so both arguments must be given
            // as such. The returned value is not used; the page that appears decides the result.
            QMetaObject::invokeMethod(content, "switchToRow", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, i));
            // The key alone is not enough: the page could still be sliding in or loading its
            // values, and an edit made then might be overwritten.
            return waitFor([&] {
                QObject* page = pageOnView(content);
                return page && page->property("pageKey").toString() == key &&
                       !stack(content)->property("busy").toBool() && page->property("loaded").toBool();
            });
        }
        return false;
    }
    static QObject* pageImpl(QObject* content) {
        QObject* page = pageOnView(content);
        return page ? page->property("impl").value<QObject*>() : nullptr;
    }

    // Borrowed from getInstance() in SetUp and not deleted here.
    VlSystemSettingMgr* mgr = nullptr;
    // Reset by hand in TearDown; left to the destructor, the engine would outlive the singletons,
    // since members are destroyed after TearDown has run.
    std::unique_ptr<VlQmlEngine> m_engine;
};

// One table of openers, run in a single window that is opened and closed for each case. For
// example, the microphone popup must land on the audio container, highlight its row and show
// Page_AudioSetting inside it, with Cancel visible.
TEST_F(SettingsWindowTest, EachOpenerLandsOnItsPageRowAndAudioSubPage) {
    struct Case {
        const char* opener;
        bool signedIn;
        QString page;
        QString audioPage;
        QString onView;
        QString row;
        QString audioOnView;  // empty: not the audio container
        bool cancelVisible;
    };
    // An empty page key marks the cases that go through SystemImpl, which chooses the page itself.
    // The cases for ordinary pages still pass an audio key, to show that it has no effect there.
    // Cancel is hidden in one case only, the audio container on its call-in tab.
    const Case cases[] = {
        {"tray / main window", false, "", "", "Page_NormalSetting", "Page_NormalSetting", "", true},
        {"tray, signed in", true, "", "", "Page_NormalSetting", "Page_NormalSetting", "", true},
        {"more menu / camera popup", true, "Page_VideoSetting", "PhoneCallContent", "Page_VideoSetting",
         "Page_VideoSetting", "", true},
        {"microphone popup", false, "Page_AudioSettingContainer", "Page_AudioSetting", "Page_AudioSettingContainer",
         "Page_AudioSettingContainer", "Page_AudioSetting", true},
        {"audio row on the call-in tab", false, "Page_AudioSettingContainer", "PhoneCallContent",
         "Page_AudioSettingContainer", "Page_AudioSettingContainer", "PhoneCallContent", false},
        {"message page", true, "Page_MessageSetting", "PhoneCallContent", "Page_MessageSetting", "", "", true},
        {"share page", false, "Page_ShareSetting", "PhoneCallContent", "Page_ShareSetting", "", "", true},
    };
    SystemImpl system;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        signIn(c.signedIn);
        QObject* content = nullptr;
        if (c.page.isEmpty()) {
            system.showSystemSetting();
            content = shown();
        } else {
            content = open(c.page, c.audioPage);
        }
        ASSERT_NE(nullptr, content);
        EXPECT_EQ(c.onView, pageOnView(content)->property("pageKey").toString());
        EXPECT_EQ(c.row, currentRowKey(content));
        // The audio container has a stack of its own inside the page. shown() watches only the
        // outer stack, so the inner page needs a separate wait.
        if (!c.audioOnView.isEmpty()) {
            QObject* audioStack = pageOnView(content)->property("stack").value<QObject*>();
            ASSERT_TRUE(waitFor([&] {
                QObject* sub = audioStack->property("currentItem").value<QObject*>();
                return sub && sub->property("pageKey").toString() == c.audioOnView;
            }));
        }
        EXPECT_EQ(c.cancelVisible, content->property("cancelVisible").toBool());
        EXPECT_TRUE(content->property("okVisible").toBool());
        // The next case needs a fresh opening, because show() on a window that is up keeps the old
        // page.
        closeAndWait();
    }
}

TEST_F(SettingsWindowTest, ASecondOpenerWhileUpChangesTheKeysNotThePage) {
    QObject* content = open("Page_RecordSetting", "PhoneCallContent");
    ASSERT_NE(nullptr, content);
    // Created after the first opening, so it counts only what the second show() emits.
    QSignalSpy shownAgain(mgr, &VlQuickWinMgr::signalShow);
    mgr->setInitPageKey("Page_VideoSetting");
    mgr->setAudioInitPageKey("Page_AudioSetting");
    mgr->show();
    EXPECT_EQ(0, shownAgain.count());
    EXPECT_EQ("Page_VideoSetting", mgr->initPageKey());
    EXPECT_EQ("Page_AudioSetting", mgr->audioInitPageKey());
    EXPECT_EQ("Page_RecordSetting", pageOnView(content)->property("pageKey").toString());
    EXPECT_EQ("Page_RecordSetting", currentRowKey(content));
}

// OK saves every page shown during the opening, edits kept across page
// switches; Cancel saves none.
TEST_F(SettingsWindowTest, OkSavesEveryVisitedPageInVisitOrderAndCancelNone) {
    signIn(true);
    MeetingSetting* meeting = ConfigMgr::getInstance()->meetingSetting();
    // The Cancel pass runs first, then the OK pass; each starts from the same stored values, mute
    // off and record type 2.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        meeting->setAudioDefaultMute(false);
        RecordParam record;
        config.ReadRecordParam(record);
        record.RecordType = 2;
        config.WriteRecordParam(record);

        QObject* content = open("Page_NormalSetting", "PhoneCallContent");
        ASSERT_NE(nullptr, content);
        ASSERT_TRUE(switchToRow(content, "Page_MeetingSetting"));
        QMetaObject::invokeMethod(pageImpl(content), "setJoinMute", Q_ARG(bool, true));
        ASSERT_TRUE(switchToRow(content, "Page_RecordSetting"));
        QMetaObject::invokeMethod(pageImpl(content), "onRecordTypeChanged", Q_ARG(int, 3));
        // Goes back to a page already visited, to check both that its edit is kept and that the
        // visit list gains no second entry.
        ASSERT_TRUE(switchToRow(content, "Page_MeetingSetting"));
        EXPECT_TRUE(pageImpl(content)->property("joinMute").toBool()) << "an edit survives a visit elsewhere";

        QStringList order;
        for (const QVariant& page : content->property("visitedPages").toList())
            order << page.value<QObject*>()->property("pageKey").toString();
        // Four page views give three entries: a page keeps the place of its first visit.
        EXPECT_EQ((QStringList{"Page_NormalSetting", "Page_MeetingSetting", "Page_RecordSetting"}), order);

        QMetaObject::invokeMethod(content, ok ? "ok" : "cancel");
        ASSERT_TRUE(waitFor([&] { return !mgr->showState(); }));
        // The record is a copy, so it has to be read again to see what was stored.
        config.ReadRecordParam(record);
        // The loop flag doubles as the expected value: OK must store mute on and type 3, Cancel
        // must leave mute off and type 2.
        EXPECT_EQ(ok, meeting->audioDefaultMute());
        EXPECT_EQ(ok ? 3u : 2u, record.RecordType);
    }
}

// The hub's flag is true from the real show to the real close, whichever way
// the window closes, and the tray's system-settings entry is off meanwhile.
TEST_F(SettingsWindowTest, ShownFlagHoldsFromShowToRealCloseByOkCancelOrClose) {
    VLSystemTray tray;
    tray.init();
    QAction* entry = tray.action(VLSystemTray::SystemSettings);
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->isEnabled());
    QSignalSpy flag(VLSignaler::getInstance(), &VLSignaler::sig_systemSettingShowed);
    for (const char* how : {"ok", "cancel", "close"}) {
        SCOPED_TRACE(how);
        // Lets each pass count from zero: entry 0 is the show and entry 1 the close.
        flag.clear();
        QObject* content = open("Page_NormalSetting", "PhoneCallContent");
        ASSERT_NE(nullptr, content);
        // Fatal, because the next line reads entry 0 and would run past the end of an empty spy.
        ASSERT_EQ(1, flag.count());
        EXPECT_TRUE(flag.at(0).at(0).toBool());
        EXPECT_FALSE(entry->isEnabled());
        // "ok" and "cancel" are methods of the content, called by name; "close" goes through the
        // manager instead.
        if (QByteArray(how) == "close")
            mgr->close();
        else
            QMetaObject::invokeMethod(content, how);
        ASSERT_TRUE(waitFor([&] { return flag.count() == 2; }));
        EXPECT_FALSE(flag.at(1).at(0).toBool());
        EXPECT_TRUE(entry->isEnabled());
        // The window object stays and is only hidden, while its content is dropped, possibly a
        // little later, hence the wait on the next check.
        EXPECT_FALSE(window()->isVisible());
        EXPECT_TRUE(waitFor([&] { return liveContent(window()) == nullptr; })) << "the content goes with the window";
    }
}

// The call-in page shows the room and participant numbers only in a
// meeting, as plain text, and no participant number the server did not give.
TEST_F(SettingsWindowTest, CallInPageShowsMeetingRowsOnlyInAMeeting) {
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    status->setIsInMeeting(false);
    // A number that looks like markup: shown as rich text, the tags would vanish and the digits
    // turn bold.
    status->setCurRoomNo("<b>88000001</b>");
    status->setMeetingAccessId(4321);
    QObject* content = open("Page_AudioSettingContainer", "PhoneCallContent");
    ASSERT_NE(nullptr, content);
    QObject* callIn = nullptr;
    ASSERT_TRUE(waitFor([&] {
        callIn = find(pageOnView(content), "PhoneCallContent");
        return callIn != nullptr;
    }));
    QObject* rows = find(callIn, "meetingRows");
    ASSERT_NE(nullptr, rows);
    EXPECT_FALSE(rows->property("visible").toBool());
    status->setIsInMeeting(true);
    // Checked without a wait: the binding re-evaluates as soon as the status emits its change.
    EXPECT_TRUE(rows->property("visible").toBool());
    QObject* roomNo = find(rows, "roomNo");
    EXPECT_EQ("<b>88000001</b>", roomNo->property("text").toString());
    // Qt::PlainText is 0. The default automatic mode of a QML Text would treat the tags as
    // formatting.
    EXPECT_EQ(0, roomNo->property("textFormat").toInt()) << "plain text";
    EXPECT_EQ("4321", find(rows, "accessId")->property("text").toString());
    // A participant the server gave no number: nothing, rather than "0".
    status->setMeetingAccessId(0);
    EXPECT_EQ("", find(rows, "accessId")->property("text").toString());
    EXPECT_FALSE(callIn->property("impl").value<QObject*>()->property("loading").toBool()) << "no REST pool here";
}

// The audio row of a window opened from the main window's menu, outside a
// meeting, for an account signed in by its name: the call-in tab comes first
// and shows the first country's numbers from the local REST server; another
// country shows its own.
TEST_F(SettingsWindowTest, CallInTabFromTheMenuShowsTheNumbersOfTheChosenCountry) {
    using resttest::RestPeerHarness;
    // Stops the test if starting the peer failed fatally inside the helper; a plain call would
    // carry on.
    ASSERT_NO_FATAL_FAILURE(RestPeerHarness::Start());
    // Cleans up when the test body is left, also through a failed ASSERT. The pool is unhooked
    // before the peer stops, so no new request can be sent to a pool that is going away.
    struct StopPeer {
        ~StopPeer() {
            HomeRestEnv::setThreadPool(nullptr);
            RestPeerHarness::Stop();
        }
    } stopPeer;
    RestPeerHarness::Reset();
    HomeRestEnv::setThreadPool(RestPeerHarness::pool);
    ASSERT_EQ(0, resttest::SignIn(RestPeerHarness::pool, "alice", "alice-demo"));
    ASSERT_EQ(0, resttest::UcSignIn(RestPeerHarness::pool, "alice", "alice-demo"));
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    status->setIsInMeeting(false);
    status->setIsBindTerminal(false);

    // Opens on another page and then switches by row, as a user would from the menu; the audio key
    // given here decides which tab comes first.
    QObject* content = open("Page_NormalSetting", "PhoneCallContent");
    ASSERT_NE(nullptr, content);
    ASSERT_TRUE(switchToRow(content, "Page_AudioSettingContainer"));
    QObject* audioStack = pageOnView(content)->property("stack").value<QObject*>();
    QObject* callIn = nullptr;
    ASSERT_TRUE(waitFor([&] {
        callIn = audioStack->property("currentItem").value<QObject*>();
        return callIn != nullptr && callIn->property("pageKey").toString() == "PhoneCallContent";
    }));
    QObject* impl = callIn->property("impl").value<QObject*>();
    auto* box = callIn->property("countryBox").value<QQuickItem*>();
    auto* column = callIn->property("numberList").value<QQuickItem*>();
    ASSERT_TRUE(impl && box && column);
    // Reads the numbers from the items on screen, in child order, skipping children that are not
    // number rows.
    auto numbers = [&] {
        QStringList out;
        for (QQuickItem* row : column->childItems())
            if (row->objectName() == QLatin1String("phoneNum")) out << row->property("text").toString();
        return out;
    };
    const QStringList newZealand{"+64 9 888 0001", "+64 4 888 0002"};
    // The reply arrives later, so loading, country and numbers are checked together until all
    // three agree; the current texts are printed on failure.
    EXPECT_TRUE(waitFor([&] {
        return !impl->property("loading").toBool() && box->property("currentText").toString() == "New Zealand" &&
               numbers() == newZealand;
    })) << box->property("currentText").toString().toStdString()
        << ": " << numbers().join(", ").toStdString();
    EXPECT_EQ(2, box->property("count").toInt());

    // Picks the second of the two countries. The box text changes at once, but its numbers are
    // waited for.
    box->setProperty("currentIndex", 1);
    EXPECT_EQ("Deutschland", box->property("currentText").toString());
    EXPECT_TRUE(waitFor([&] { return numbers() == QStringList{"+49 30 888 0003"}; }))
        << numbers().join(", ").toStdString();
    closeAndWait();
}

TEST_F(SettingsWindowTest, LanguageChangesOnOkOnly) {
    CVLLanguageManager* languages = CVLLanguageManager::getInstance();
    // As the program does at start.
    languages->loadLanguage(1);
    languages->loadLanguage(2);
    ASSERT_TRUE(languages->setLanguage(2));
    QObject* content = open("Page_NormalSetting", "PhoneCallContent");
    ASSERT_NE(nullptr, content);
    QObject* box = find(pageOnView(content), "languageBox");
    ASSERT_NE(nullptr, box);
    // The box index is one less than the language id here: id 2 is index 1, and index 0 below
    // selects id 1.
    EXPECT_EQ(1, box->property("currentIndex").toInt());
    box->setProperty("currentIndex", 0);
    EXPECT_EQ(2, languages->currentLanguage()) << "choosing changes nothing yet";
    QMetaObject::invokeMethod(content, "ok");
    ASSERT_TRUE(waitFor([&] { return !mgr->showState(); }));
    EXPECT_EQ(1, languages->currentLanguage());
}

TEST_F(SettingsWindowTest, FrameIsCentredFramelessOnTopModalAndEnterIsOk) {
    QObject* content = open("Page_MeetingSetting", "PhoneCallContent");
    ASSERT_NE(nullptr, content);
    QQuickWindow* win = window();
    // The window is larger than its 660 by 506 frame by the same amount both ways. With an extra
    // of 20 it would be 680 by 526, and the even number leaves 10 on each side.
    const int shadow = win->property("width").toInt() - 660;
    EXPECT_EQ(506 + shadow, win->height());
    EXPECT_GT(shadow, 0);
    EXPECT_EQ(0, shadow % 2);
    EXPECT_TRUE(win->flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(win->flags() & Qt::WindowStaysOnTopHint);
    // On X11 a window that bypasses the window manager does not get keyboard focus in the normal
    // way, so Enter might not reach it.
    EXPECT_FALSE(win->flags() & Qt::BypassWindowManagerHint);
    EXPECT_EQ(Qt::ApplicationModal, win->modality());
    VlScreen* screen = VlScreen::getInstance();
    // Centred on the screen's primary area: with an origin of 0, a width of 1920 and a window of
    // 680, x is 620.
    EXPECT_EQ(screen->property("priX").toInt() + (screen->property("priW").toInt() - win->width()) / 2, win->x());
    EXPECT_EQ(screen->property("priY").toInt() + (screen->property("priH").toInt() - win->height()) / 2, win->y());

    // Enter: OK.
    QMetaObject::invokeMethod(pageImpl(content), "setApplyTalk", Q_ARG(bool, true));
    // The key goes to the item with focus in an active window, so activation is waited for before
    // typing.
    win->requestActivate();
    ASSERT_TRUE(waitFor([&] { return win->isActive(); }));
    QTest::keyClick(win, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !mgr->showState(); }));
    // The stored edit proves that Enter ran OK; closing alone would look the same for Cancel.
    EXPECT_TRUE(ConfigMgr::getInstance()->meetingSetting()->audioNeedGranted());
}

// Under xvfb-run: keys typed on a real display reach the frameless window.
TEST_F(SettingsWindowTest, RealWindowTypedKeysReachIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real display (xvfb-run)";
    QObject* content = open("Page_ShareSetting", "PhoneCallContent");
    ASSERT_NE(nullptr, content);
    QQuickWindow* win = window();
    win->requestActivate();
    ASSERT_TRUE(waitFor([&] { return win->isActive(); }));
    QObject* box = find(pageOnView(content), "shareBox");
    ASSERT_NE(nullptr, box);
    // The starting state is read, not assumed, so the test holds for either default.
    const bool before = box->property("checked").toBool();
    // Space toggles the focused box; Enter is OK.
    qobject_cast<QQuickItem*>(box)->forceActiveFocus();
    QTest::keyClick(win, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return box->property("checked").toBool() != before; }));
    QTest::keyClick(win, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !mgr->showState(); }));
    // The stored flag is the opposite of the box. If the box was checked, Space clears it, OK
    // stores "hidden", and the flag is true, equal to the old state.
    EXPECT_EQ(before, ConfigMgr::getInstance()->shareConfig()->hideVelmoraWin()) << "shared now: not hidden";
}

// The audio container: binding the meeting audio to a terminal hides the tabs
// and shows the call-in page; unbinding shows the tabs and keeps it; the
// window's buttons follow the page (OK only on the call-in page).
TEST_F(SettingsWindowTest, AudioContainerFollowsTheBoundTerminalAndSetsTheButtons) {
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    // The status object is a singleton, so the unbound state is set explicitly instead of relying
    // on what came before.
    status->setIsBindTerminal(false);
    QObject* content = open("Page_AudioSettingContainer", "Page_AudioSetting");
    ASSERT_NE(nullptr, content);
    QObject* container = pageOnView(content);
    QObject* audioStack = container->property("stack").value<QObject*>();
    // Gives an empty string while the inner stack has no page, so it can be polled.
    auto subKey = [&] {
        QObject* sub = audioStack->property("currentItem").value<QObject*>();
        return sub ? sub->property("pageKey").toString() : QString();
    };
    ASSERT_TRUE(waitFor([&] { return subKey() == "Page_AudioSetting"; }));
    EXPECT_TRUE(content->property("cancelVisible").toBool());
    QObject* tabs = find(container, "audioTabBar");
    ASSERT_NE(nullptr, tabs);
    EXPECT_TRUE(tabs->property("visible").toBool());

    status->setIsBindTerminal(true);
    ASSERT_TRUE(waitFor([&] { return subKey() == "PhoneCallContent"; }));
    EXPECT_FALSE(tabs->property("visible").toBool());
    EXPECT_TRUE(content->property("okVisible").toBool());
    EXPECT_FALSE(content->property("cancelVisible").toBool());

    status->setIsBindTerminal(false);
    EXPECT_TRUE(tabs->property("visible").toBool());
    EXPECT_EQ("PhoneCallContent", subKey());
    closeAndWait();
}

// The audio page in the window: its controls come from the audio object.
TEST_F(SettingsWindowTest, AudioPageShowsTheObjectsValues) {
    QObject* content = open("Page_AudioSettingContainer", "Page_AudioSetting");
    ASSERT_NE(nullptr, content);
    QObject* container = pageOnView(content);
    QObject* audioStack = container->property("stack").value<QObject*>();
    QObject* page = nullptr;
    ASSERT_TRUE(waitFor([&] {
        page = audioStack->property("currentItem").value<QObject*>();
        return page && page->property("pageKey").toString() == "Page_AudioSetting" && page->property("loaded").toBool();
    }));
    QObject* impl = page->property("impl").value<QObject*>();
    ASSERT_NE(nullptr, impl);
    QObject* more = find(page, "moreItem");
    ASSERT_NE(nullptr, more);
    EXPECT_TRUE(more->property("visible").toBool());
    // Set off and then on, so the box must follow the object in both directions whatever value it
    // started with.
    QMetaObject::invokeMethod(impl, "setAec", Q_ARG(bool, false));
    EXPECT_FALSE(find(page, "aecBox")->property("checked").toBool());
    QMetaObject::invokeMethod(impl, "setAec", Q_ARG(bool, true));
    EXPECT_TRUE(find(page, "aecBox")->property("checked").toBool());
    impl->setProperty("moreSetEnable", false);
    EXPECT_FALSE(more->property("visible").toBool());

    // Outside a meeting the volume sliders cannot move: drawn in grey at the
    // object's values with their labels greyed, and a drag that starts on one
    // leaves the window where it is.
    QQuickWindow* win = window();
    ASSERT_NE(nullptr, win);
    for (const char* name : {"micSlider", "speakerSlider"}) {
        SCOPED_TRACE(name);
        auto* slider = qobject_cast<QQuickItem*>(find(page, name));
        ASSERT_NE(nullptr, slider);
        EXPECT_FALSE(slider->isEnabled());
        // Builds the property name from the slider's: "micSlider" becomes "micVolumeValue".
        const QString value = QString::fromLatin1(name).replace("Slider", "VolumeValue");
        // The slider holds a real number and the object an integer, so the value is rounded before
        // comparing.
        EXPECT_EQ(impl->property(value.toLatin1()).toInt(), qRound(slider->property("value").toDouble()));
        QObject* fill = find(slider, "grooveFill");
        ASSERT_NE(nullptr, fill);
        EXPECT_EQ(QColor("#c2c2c2"), fill->property("color").value<QColor>());
        // Its "Volume" label greys with it.
        QObject* label = find(page, QString::fromLatin1(name).replace("Slider", "VolumeLabel"));
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(QColor("#aaaaaa"), label->property("color").value<QColor>());
        // Mouse events are given in window coordinates, so the middle of the slider is mapped to
        // the scene first.
        const QPoint at = slider->mapToScene(QPointF(slider->width() / 2, slider->height() / 2)).toPoint();
        const QPoint before = win->position();
        QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, at);
        // Moves in four steps, from (15, 10) up to (60, 40) off the press point, so that anything
        // listening for a drag gets a clear one; the release is at the last point.
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(win, at + QPoint(15 * step, 10 * step));
        QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, at + QPoint(60, 40));
        EXPECT_EQ(before, win->position());
    }
    closeAndWait();
}

// The video page in the window: the preview area shows outside a Bramble
// meeting, the zoom rectangle in one.
TEST_F(SettingsWindowTest, VideoPageShowsThePreviewOrTheZoom) {
    QObject* content = open("Page_VideoSetting", "PhoneCallContent");
    ASSERT_NE(nullptr, content);
    QObject* page = pageOnView(content);
    // Fatal, as the lines below read the preview area without a check.
    ASSERT_NE(nullptr, find(page, "previewArea"));
    EXPECT_TRUE(find(page, "previewArea")->property("visible").toBool());
    EXPECT_FALSE(find(page, "zoomCom")->property("visible").toBool());
    QObject* impl = page->property("impl").value<QObject*>();
    // Switches the page's object directly, so no meeting is needed to bring up the zoom view.
    impl->setProperty("r7ZoomEnable", true);
    EXPECT_FALSE(find(page, "previewArea")->property("visible").toBool());
    EXPECT_TRUE(find(page, "zoomCom")->property("visible").toBool());
    closeAndWait();
}

}  // namespace
