// The participants panel: its state object's flags, and its window (offscreen)
// placed at the screen's centre plus injected offsets, raised by a second
// show, reloaded by close and show, on top only while in a meeting.
#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <memory>

#include "eventwait.h"
#include "im/vlmeetingstatus.h"
#include "panels/qml/participantsmgr.h"
#include "panels/qml/participantsmodel.h"
#include "panels/qml/qmlpanelsenv.h"
#include "panels/qml/vlparticipantsimpl.h"
#include "panels/qml/vlparticipantsinfo.h"
#include "panels/qml/vlparticipantswinmgr.h"
#include "qml/qmlresources.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlscreen.h"
#include "top/vlqmlengine.h"

namespace {

// Tests the participants state object on its own, then its window as the real QML engine builds
// it. The window tests share a fixture that prepares the QML singletons, a fixed screen and the
// engine, drives the window manager, and reads the result back from objects looked up by
// objectName. The random part of the window position comes from a list which a test fills before
// it calls show, so exact coordinates can be expected. Model rows are likewise added before show,
// and the window must pick them up when it loads.
TEST(VlParticipantsImplTest, FlagsNotifyOnEverySetAlsoUnchanged) {
    using Getter = bool (VlParticipantsImpl::*)() const;
    using Setter = void (VlParticipantsImpl::*)(bool);
    using Signal = void (VlParticipantsImpl::*)(bool);
    // Member pointers let one loop body check four properties. The field initial is the value a
    // fresh object must report, and the expected signal arguments are derived from it.
    struct Case {
        const char* name;
        Getter get;
        Setter set;
        Signal changed;
        bool initial;
    };
    const Case cases[] = {
        {"allMute", &VlParticipantsImpl::allMute, &VlParticipantsImpl::setAllMute, &VlParticipantsImpl::allMuteChanged,
         true},
        {"lockRoom", &VlParticipantsImpl::lockRoom, &VlParticipantsImpl::setLockRoom,
         &VlParticipantsImpl::lockRoomChanged, true},
        {"allowMark", &VlParticipantsImpl::allowMark, &VlParticipantsImpl::setAllowMark,
         &VlParticipantsImpl::allowMarkChanged, true},
        {"applySpeaker", &VlParticipantsImpl::applySpeaker, &VlParticipantsImpl::setApplySpeaker,
         &VlParticipantsImpl::applySpeakerChanged, false},
    };
    for (const Case& c : cases) {
        VlParticipantsImpl impl;
        EXPECT_EQ(c.initial, (impl.*c.get)()) << c.name;
        // The spy is attached after the default has been read, so it counts the three sets below
        // and nothing earlier.
        QSignalSpy spy(&impl, c.changed);
        (impl.*c.set)(c.initial);
        (impl.*c.set)(c.initial);
        (impl.*c.set)(!c.initial);
        // Two sets to the current value and one flip must give three signals; for allMute they
        // carry true, true, false. A setter that skipped equal values would give 1. The check is
        // fatal because at(2) needs three entries.
        ASSERT_EQ(3, spy.count()) << c.name;
        EXPECT_EQ(QVariantList({c.initial}), spy.at(0)) << c.name;
        EXPECT_EQ(QVariantList({!c.initial}), spy.at(2)) << c.name;
        EXPECT_EQ(!c.initial, (impl.*c.get)()) << c.name;
    }
}

TEST(VlParticipantsImplTest, OwnsItsModelAndHolders) {
    auto impl = std::make_unique<VlParticipantsImpl>();
    // A QPointer turns null when its object dies, so the checks after the reset never touch freed
    // memory.
    QPointer<ParticipantsModel> model(impl->getParticipantsModel());
    ASSERT_FALSE(model.isNull());
    EXPECT_EQ(impl.get(), model->parent());
    // There is no delete for this one: impl is passed as its parent and must destroy it along with
    // the model.
    auto* info = new VlParticipantsInfo(impl.get());
    QPointer<QObject> watch(info);
    impl.reset();
    EXPECT_TRUE(model.isNull());
    EXPECT_TRUE(watch.isNull());
}

class ParticipantsWindowTest : public ::testing::Test {
protected:
    // Order matters here: resources and singletons come first, then the engine that loads QML
    // using them, and the manager is fetched last.
    void SetUp() override {
        initQmlResources();  // registers once per process
        createQmlSingletons();
        // A draw must ask for the range 1 to 30. With the list empty it yields 1, so tests that
        // don't check the position need not fill it. The lambda captures the fixture, which is why
        // TearDown has to unset it.
        QmlPanelsEnv::setRandomSource([this](int low, int high) {
            EXPECT_EQ(1, low);
            EXPECT_EQ(30, high);
            return offsets.empty() ? low : offsets.takeFirst();
        });
        VlScreen* screen = VlScreen::getInstance();
        // The screen does not start at 0,0, so a placement that ignored its origin would fail. Its
        // size leaves 1000 by 400 around a 306 by 486 window, which halves exactly to 500 and 200.
        screen->setPriX(100);
        screen->setPriY(50);
        screen->setPriW(1306);
        screen->setPriH(886);
        engine = std::make_unique<VlQmlEngine>();
        engine->setup();
        mgr = VlParticipantsWinMgr::getInstance();
    }
    // The engine goes before the singletons, so that no loaded QML object outlives what it refers
    // to.
    void TearDown() override {
        engine.reset();
        destroyQmlSingletons();
        QmlPanelsEnv::setRandomSource(nullptr);
    }
    // Gives null while no root object of that name is loaded; callers check for that with
    // ASSERT_NE before using the window.
    QQuickWindow* window() const {
        for (QObject* root : engine->rootObjects())
            if (root->objectName() == QLatin1String("VlParticipantsWin")) return qobject_cast<QQuickWindow*>(root);
        return nullptr;
    }
    // Searches depth first through both the QObject children and the visual child items, since an
    // item such as a list delegate can have a visual parent without being its QObject child. A
    // window continues in its content item. The first hit wins, and a null root simply gives null.
    static QObject* find(QObject* root, const QString& name) {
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

    // Taken from the front: the first number shifts x, the second shifts y.
    QList<int> offsets;
    std::unique_ptr<VlQmlEngine> engine;
    // Borrowed from getInstance, so the fixture does not delete it.
    VlParticipantsWinMgr* mgr = nullptr;
};

TEST_F(ParticipantsWindowTest, OpensCentredPlusTheOffsetsAndRaisesWithoutMoving) {
    offsets = {7, 30};
    QSignalSpy activated(mgr, &VlQuickWinMgr::signalActive);
    mgr->show();
    QQuickWindow* win = window();
    ASSERT_NE(nullptr, win);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(mgr->showState());
    EXPECT_EQ(QSize(306, 486), win->size());
    // 100 + 500 + 7 gives 607, and below 50 + 200 + 30 gives 280; the same two numbers must still
    // hold after the second show.
    EXPECT_EQ(100 + (1306 - 306) / 2 + 7, win->x());
    EXPECT_EQ(50 + (886 - 486) / 2 + 30, win->y());
    EXPECT_NE(nullptr, find(win, "VlParticipantsContainer"));

    // Fresh offsets are on offer, so a second placement would be noticed: it would move the window
    // to 601, 251.
    offsets = {1, 1};
    mgr->show();
    // The spy has listened since before the first show, so a count of 1 means that just one of the
    // two calls raised the window.
    EXPECT_EQ(1, activated.count());
    EXPECT_EQ(607, win->x());
    EXPECT_EQ(280, win->y());
}

TEST_F(ParticipantsWindowTest, CloseAndShowReloadTheContentAtNewOffsets) {
    offsets = {5, 5};
    mgr->show();
    QQuickWindow* win = window();
    ASSERT_NE(nullptr, win);
    QPointer<QObject> first(find(win, "VlParticipantsContainer"));
    ASSERT_FALSE(first.isNull());
    mgr->close();
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(mgr->showState());
    // Runs the pending deleteLater requests, so that the check below sees the old content really
    // gone and not merely waiting for the event loop.
    testsupport::FlushDeferredDeletes();
    EXPECT_TRUE(first.isNull());

    offsets = {20, 2};
    mgr->show();
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(window(), win);  // loaded once, kept
    // Unlike a show while open, a show after close places the window again, here at 620, 252.
    EXPECT_EQ(100 + 500 + 20, win->x());
    EXPECT_EQ(50 + 200 + 2, win->y());
    QObject* second = find(win, "VlParticipantsContainer");
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first.data(), second);
}

TEST_F(ParticipantsWindowTest, StaysOnTopOnlyInAMeeting) {
    mgr->show();
    QQuickWindow* win = window();
    ASSERT_NE(nullptr, win);
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    // Going back to true after false shows that the flag can be both dropped and regained on the
    // same window.
    const bool states[] = {true, false, true};
    for (bool in : states) {
        status->setIsInMeeting(in);
        EXPECT_EQ(in, win->flags().testFlag(Qt::WindowStaysOnTopHint)) << in;
        // Window flags are one combined value, so changing the top hint must not lose the
        // frameless one.
        EXPECT_TRUE(win->flags().testFlag(Qt::FramelessWindowHint));
        EXPECT_FALSE(win->flags().testFlag(Qt::X11BypassWindowManagerHint));
    }
}

TEST_F(ParticipantsWindowTest, RowsFollowTheManagersModel) {
    ParticipantsModel* model = ParticipantsMgr::getInstance()->participantsModel();
    ParticipantsModelData d;
    d.setUserId(1);
    // The tags are deliberate. The text property holds the raw string whatever the format, so the
    // textFormat check is what proves they are shown literally and not as bold text.
    d.setDisplayName("<b>Amy</b>");
    d.setAudioState(2);
    model->addParticipant(d);
    mgr->show();
    QQuickWindow* win = window();
    ASSERT_NE(nullptr, win);
    QObject* list = find(win, "participantsList");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(1, list->property("count").toInt());
    QObject* name = find(win, "participantName");
    ASSERT_NE(nullptr, name);
    EXPECT_EQ(QStringLiteral("<b>Amy</b>"), name->property("text").toString());
    EXPECT_EQ(0, name->property("textFormat").toInt());  // Text.PlainText
    for (const char* action : {"action_muteAll", "action_lockRoom", "action_allowMark", "action_applyPresenter"})
        EXPECT_NE(nullptr, find(win, action)) << action;
}

// Many rows scroll behind a 5-pixel bar; a row's menu takes the menu style
// of the style table and names its entries, the kick entry in the panel's
// own words.
TEST_F(ParticipantsWindowTest, ScrollBarIsFivePixelsAndTheRowMenuIsStyled) {
    ParticipantsModel* model = ParticipantsMgr::getInstance()->participantsModel();
    // Thirty rows are enough to overflow the list, without which no scroll bar would take up
    // width.
    for (int i = 1; i <= 30; ++i) {
        ParticipantsModelData d;
        d.setUserId(i);
        d.setDisplayName(QStringLiteral("User %1").arg(i));
        model->addParticipant(d);
    }
    mgr->show();
    QQuickWindow* win = window();
    ASSERT_NE(nullptr, win);
    auto* scroll = qobject_cast<QQuickItem*>(find(win, "participantsScroll"));
    auto* list = qobject_cast<QQuickItem*>(find(win, "participantsList"));
    ASSERT_NE(nullptr, scroll);
    ASSERT_NE(nullptr, list);
    // Layout happens in the event loop, so sizes are polled for up to five seconds. The overflow
    // is a fatal check because the width comparison below means nothing without it.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return list->width() > 0 && list->property("contentHeight").toReal() > list->height(); }, 5000));
    // The bar comes with the next layout once the rows overflow.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return list->width() < scroll->width(); }, 5000));
    EXPECT_EQ(scroll->width() - 5, list->width());

    QObject* menu = find(win, "participantMenu");
    ASSERT_NE(nullptr, menu);
    auto* style = menu->property("style").value<QQmlComponent*>();
    ASSERT_NE(nullptr, style);
    // The style is a component and has to be instantiated to learn its type. It is created in the
    // menu's own context so its names resolve there, and the caller owns the result.
    std::unique_ptr<QObject> made(style->create(qmlContext(menu)));
    ASSERT_NE(nullptr, made);
    // QML appends a generated suffix to the class name of a type, so just the beginning is
    // compared.
    EXPECT_TRUE(QByteArray(made->metaObject()->className()).startsWith("VlMenuStyleEx"))
        << made->metaObject()->className();
    QStringList texts;
    // The items property is a QML list, which has to be read through a list reference by its name.
    QQmlListReference items(menu, "items");
    for (int i = 0; i < items.count(); ++i) texts << items.at(i)->property("text").toString();
    const auto lan = [](const char* key, const char* text) {
        return CVLLanguageManager::getInstance()->text(QLatin1String(key), QString::fromUtf8(text));
    };
    // The comparison covers order and number as well as wording, so adding or moving a menu entry
    // means changing this list.
    EXPECT_EQ(texts, (QStringList{lan("VL10427", "设为主讲"), lan("VL10506", "静音"), lan("VL10465", "请出会议"),
                                  lan("VL10252", "拒绝申请")}));
}

}  // namespace
