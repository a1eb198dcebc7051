// A poll from end to end between two signed-in clients in one room on the
// local conference server, with the polls on the local REST server: the host
// launches it from the real poll pages by mouse and keyboard, the other
// client's meeting controller shows the tip, that client opens the poll from
// the tip and answers on its real page, and the host's list then holds the
// counts. The two clients share this process, so each takes its REST keys,
// its meeting and its room role in turn.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "actions_join/meetingperson.h"
#include "collectedwrappers.h"
#include "conferencepeer.h"
#include "eventwait.h"
#include "home/vlaudiotestmgr.h"
#include "im/homerestenv.h"
#include "im/vlmeetingstatus.h"
#include "mediapeer.h"
#include "meeting/meetingclient.h"
#include "panels/qml/pollsimpl.h"
#include "panels/qml/pollslaunchmodel.h"
#include "panels/qml/pollslistitemmodeldata.h"
#include "panels/qml/pollslistmodel.h"
#include "panels/qml/pollsoptionmodel.h"
#include "panels/qml/pollstipswinmgr.h"
#include "panels/qml/pollswinmgr.h"
#include "panels/qml/qmlpanelsenv.h"
#include "qml/qmlresources.h"
#include "rest/uchttpapikeymgr.h"
#include "restpeerharness.h"
#include "restsignin.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "top/vlqmlengine.h"
#include "velmora_test_paths.h"

namespace pollsendtoend {

constexpr int kRoomNumber = 88000001;  // the demo room 5001, hosted by alice
constexpr int kWaitMs = 10000;

bool Until(const std::function<bool()>& pred) {
    return testsupport::WaitUntil(pred, kWaitMs * testsupport::kWaitScale);
}

QObject* Find(QObject* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name) return root;
    if (auto* win = qobject_cast<QQuickWindow*>(root)) return Find(win->contentItem(), name);
    if (auto* item = qobject_cast<QQuickItem*>(root))
        for (QQuickItem* child : item->childItems())
            if (QObject* hit = Find(child, name)) return hit;
    for (QObject* child : root->children())
        if (QObject* hit = Find(child, name)) return hit;
    return nullptr;
}

// The first visible item of that name.
QQuickItem* FindVisible(QQuickItem* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = FindVisible(child, name)) return hit;
    return nullptr;
}

// A left click in the middle of an item, as the user makes it.
void Click(QQuickItem* item) {
    ASSERT_NE(nullptr, item);
    ASSERT_TRUE(item->isVisible());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

bool Activate(QQuickWindow* win) {
    if (!QTest::qWaitForWindowExposed(win)) return false;
    win->requestActivate();
    return QTest::qWaitForWindowActive(win);
}

// Clicks into a text field and types into it. Another window of the test
// (the program's poll windows) may have taken the activation meanwhile, and
// only the active window's items take the keyboard.
void Type(QQuickItem* field, const QString& text) {
    ASSERT_NE(nullptr, field);
    ASSERT_TRUE(Activate(field->window()));
    Click(field);
    ASSERT_TRUE(Until([&] { return field->hasActiveFocus(); }));
    for (const QChar c : text) QTest::keyClick(field->window(), c.toLatin1());
}

// One signed-in account's REST keys and program user, taken in turn.
struct Account {
    qint64 userId = 0;
    UcHttpApiKeyMgr::KeyPair cli;
    UcHttpApiKeyMgr::KeyPair uc;
    std::shared_ptr<LoginUser> user = std::make_shared<LoginUser>();
};

class PollsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        initQmlResources();  // registers once per process
        createQmlSingletons();
        engine = std::make_unique<VlQmlEngine>();
        engine->setup();

        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        resttest::RestPeerHarness::Reset();
        HomeRestEnv::setThreadPool(resttest::RestPeerHarness::pool);
        HomeRestEnv::setCollector([this](VelmoraGcData* data) { collected.push_back(data); });
        resttest::RestPeerHarness::peer->ResetPolls(57);
        ASSERT_NO_FATAL_FAILURE(bob = SignIn("bob", "bob-demo", "bob@demo.velmora.test"));
        ASSERT_NO_FATAL_FAILURE(alice = SignIn("alice", "alice-demo", "alice@demo.velmora.test"));

        factory = joinengine::MakePluginHost(testpaths::BinDir());
        ASSERT_NE(nullptr, factory);
        ASSERT_TRUE(media.Start(0));
        conferencepeer::ConferencePeerConfig config;
        std::string error;
        ASSERT_TRUE(config.Load(testpaths::DemoConfig(), &error)) << error;
        server = std::make_unique<conferencepeer::ConferencePeer>(factory, config);
        conferencepeer::Options options;
        options.mediaAddr = "MEDIA:127.0.0.1:" + std::to_string(media.Port());
        ASSERT_TRUE(server->Start(options));
        // The host's meeting; the other client runs the program's meeting
        // controller, which hears the poll and shows the tip.
        host = std::make_unique<joinengine::Person>();
        ASSERT_TRUE(host->engine.Init(factory, server->AddrLink(), u"alice"));
        host->engine.SetAccount("alice-demo");
        ASSERT_TRUE(host->Enter(kRoomNumber)) << host->engine.notify.Ending();
        guest = std::make_unique<meetingtest::Client>();
        ASSERT_TRUE(guest->engine.Init(factory, server->AddrLink(), u"bob"));
        guest->engine.SetAccount("bob-demo");
        QmlPanelsEnv::setContainer(&guest->engine.container);
        Use(bob);
        ASSERT_TRUE(guest->Enter(kRoomNumber)) << guest->engine.notify.Ending();
        // The guest's meeting window opens the audio window half a second
        // after it shows, and that window takes the activation: landing while
        // the host types, it took the rest of the word from the host's form.
        // The guest closes it first, as its user would.
        VlAudioTestMgr* audio = VlAudioTestMgr::getInstance();
        ASSERT_NE(nullptr, audio);
        ASSERT_TRUE(Until([&] { return audio->showState(); }));
        QQuickWindow* audioWin = EngineWindow("AudioTestWin");
        ASSERT_NE(nullptr, audioWin);
        audio->close();
        ASSERT_TRUE(Until([&] { return !audio->showState() && !audioWin->isVisible(); }));
        // The room, as the program's start response records it.
        RoomInfo* room = guest->engine.container.GetCurrentRoomInfo();
        ASSERT_NE(nullptr, room);
        VlMeetingStatus::getInstance()->setIsInMeeting(true);
        VlMeetingStatus::getInstance()->setCurRoomId(room->RoomID);
        ASSERT_TRUE(Until([] { return !PollsImpl::getInstance()->loading(); }));
        hostPolls = std::make_unique<PollsImpl>();
    }

    void TearDown() override {
        if (hostPage) delete hostPage;
        hostWindow.reset();
        hostContext.reset();
        hostPolls.reset();
        QmlPanelsEnv::setContainer(nullptr);
        guest.reset();
        host.reset();
        server.reset();
        media.Stop();
        if (factory) factory->Release();
        engine.reset();
        destroyQmlSingletons();
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        for (VelmoraGcData* data : collected) {
            data->setLastUseTime(0);
            EXPECT_TRUE(
                testsupport::WaitUntil([&] { return data->isNeedDelete(); }, kWaitMs * testsupport::kWaitScale));
        }
        testgc::DisposeCollected(collected);
        resttest::RestPeerHarness::Stop();
    }

    static Account SignIn(const char* name, const char* password, const char* email) {
        Account a;
        EXPECT_EQ(0, resttest::SignIn(resttest::RestPeerHarness::pool, name, password, QString::fromLatin1(email)));
        EXPECT_EQ(0, resttest::UcSignIn(resttest::RestPeerHarness::pool, email, password));
        UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
        a.userId = keys->userId();
        a.cli = keys->keyPair();
        a.uc = keys->ucKeyPair();
        *a.user = *LoginUserMgr::getInstance()->loginUser();
        return a;
    }
    static void Use(const Account& a) {
        UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
        keys->setUserId(a.userId);
        keys->setKeyPair(a.cli.keyCode, a.cli.privateAuth);
        keys->setUcKeyPair(a.uc.keyCode, a.uc.privateAuth);
        *LoginUserMgr::getInstance()->loginUser() = *a.user;
    }
    // The host's turn: its keys, its meeting, its room role.
    void HostTurn() {
        Use(alice);
        QmlPanelsEnv::setContainer(&host->engine.container);
        VlMeetingStatus::getInstance()->setIsHost(true);
    }
    void GuestTurn() {
        Use(bob);
        QmlPanelsEnv::setContainer(&guest->engine.container);
        VlMeetingStatus::getInstance()->setIsHost(false);
    }

    // The host's poll pages in a window of their own, on the host's polls
    // service (the program's pages, the host's O_PollsImpl).
    void OpenHostPages() {
        hostContext = std::make_unique<QQmlContext>(engine->rootContext());
        hostContext->setContextProperty(QStringLiteral("O_PollsImpl"), hostPolls.get());
        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/VlQml/VlQml/Polls/Polls/PollsContainer.qml")));
        hostPage = qobject_cast<QQuickItem*>(component.create(hostContext.get()));
        ASSERT_NE(nullptr, hostPage) << component.errorString().toStdString();
        hostWindow = std::make_unique<QQuickWindow>();
        hostWindow->resize(480, 800);
        hostPage->setParentItem(hostWindow->contentItem());
        hostPage->setSize(QSizeF(480, 800));
        hostWindow->show();
        ASSERT_TRUE(Activate(hostWindow.get()));
    }
    static QQuickItem* CurrentPage(QObject* container) {
        QObject* stack = container ? container->property("stack").value<QObject*>() : nullptr;
        return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
    }
    // On that page with its transition over: a click during the slide-in lands
    // where the field is not yet.
    static bool OnPage(QObject* container, const char* key) {
        QObject* stack = container ? container->property("stack").value<QObject*>() : nullptr;
        QQuickItem* page = CurrentPage(container);
        return page != nullptr && !stack->property("busy").toBool() &&
               page->property("pageKey").toString() == QLatin1String(key);
    }
    QQuickWindow* EngineWindow(const char* name) const {
        for (QObject* root : engine->rootObjects())
            if (root->objectName() == QLatin1String(name)) return qobject_cast<QQuickWindow*>(root);
        return nullptr;
    }

    std::unique_ptr<VlQmlEngine> engine;
    std::vector<VelmoraGcData*> collected;
    Account alice;
    Account bob;
    IComponentFactory* factory = nullptr;
    mediapeer::MediaPeer media;
    std::unique_ptr<conferencepeer::ConferencePeer> server;
    std::unique_ptr<joinengine::Person> host;
    std::unique_ptr<meetingtest::Client> guest;
    std::unique_ptr<PollsImpl> hostPolls;
    std::unique_ptr<QQmlContext> hostContext;
    std::unique_ptr<QQuickWindow> hostWindow;
    QQuickItem* hostPage = nullptr;
};

TEST_F(PollsEndToEndTest, TheHostLaunchesTheOtherAnswersAndTheHostSeesTheCounts) {
    // The host opens the list and launches from it.
    HostTurn();
    ASSERT_NO_FATAL_FAILURE(OpenHostPages());
    ASSERT_TRUE(Until([&] { return OnPage(hostPage, "PollsList") && !hostPolls->loading(); }));
    ASSERT_NO_FATAL_FAILURE(Click(FindVisible(CurrentPage(hostPage), "launchButton")));
    ASSERT_TRUE(Until([&] { return OnPage(hostPage, "PollLaunch"); }));
    QQuickItem* form = CurrentPage(hostPage);
    QQuickItem* send = FindVisible(form, "sendButton");
    ASSERT_NE(nullptr, send);
    ASSERT_NO_FATAL_FAILURE(Type(FindVisible(form, "topicBox"), QStringLiteral("Lunch?")));
    ASSERT_NO_FATAL_FAILURE(Type(FindVisible(form, "optionField0"), QStringLiteral("Soup")));
    EXPECT_FALSE(send->isEnabled());  // one option is not a poll
    ASSERT_NO_FATAL_FAILURE(Type(FindVisible(form, "optionField1"), QStringLiteral("Salad")));
    ASSERT_TRUE(send->isEnabled());
    ASSERT_NO_FATAL_FAILURE(Click(FindVisible(form, "singleRadio")));
    ASSERT_EQ(1, hostPolls->pollLaunchModel()->pollType());
    QSignalSpy launched(hostPolls.get(), &PollsImpl::launchPollResult);
    ASSERT_NO_FATAL_FAILURE(Click(send));
    ASSERT_TRUE(Until([&] { return launched.count() == 1; }));
    ASSERT_EQ(QVariantList({true, 57}), launched.at(0));

    // The other client's controller hears it and shows the tip with the
    // launcher's name.
    PollsTipsWinMgr* tips = PollsTipsWinMgr::getInstance();
    ASSERT_TRUE(Until([&] { return tips->pollId() == 57; }));
    ASSERT_TRUE(Until([&] { return !hostPolls->loading() && !PollsImpl::getInstance()->loading(); }));
    QQuickWindow* tipWin = EngineWindow("PollTipsWin");
    ASSERT_NE(nullptr, tipWin);
    ASSERT_TRUE(Until([&] { return tipWin->isVisible(); }));
    EXPECT_EQ(QStringLiteral("Alice Demo"), tips->content());

    // It opens the poll from the tip and answers one option.
    GuestTurn();
    ASSERT_TRUE(Activate(tipWin));
    ASSERT_NO_FATAL_FAILURE(Click(FindVisible(tipWin->contentItem(), "viewButton")));
    QQuickWindow* pollsWin = EngineWindow("PollsWin");
    ASSERT_NE(nullptr, pollsWin);
    ASSERT_TRUE(Until([&] { return pollsWin->isVisible(); }));
    ASSERT_TRUE(Activate(pollsWin));
    QObject* guestPages = Find(pollsWin, QStringLiteral("PollsContainer"));
    ASSERT_NE(nullptr, guestPages);
    ASSERT_TRUE(Until([&] {
        QQuickItem* page = CurrentPage(guestPages);
        if (!OnPage(guestPages, "Polling") || page->property("pollId").toInt() != 57) return false;
        QObject* info = page->property("pageInfo").value<QObject*>();
        return info != nullptr && info->property("theme").toString() == QLatin1String("Lunch?") &&
               !PollsImpl::getInstance()->loading() && FindVisible(page, "optionRadio") != nullptr;
    }));
    QQuickItem* poll = CurrentPage(guestPages);
    ASSERT_NO_FATAL_FAILURE(Click(FindVisible(poll, "optionRadio")));
    // The option the click ticked, as the other client's form holds it.
    PollsOptionModel* ticked = PollsImpl::getInstance()->pollsListModel()->optionModelOf(57);
    ASSERT_NE(nullptr, ticked);
    std::vector<int> expected;
    for (int i = 0; i < ticked->count(); ++i)
        expected.push_back(ticked->data(ticked->index(i), PollsOptionModel::SelectRole).toBool() ? 1 : 0);
    ASSERT_EQ(2u, expected.size());
    ASSERT_EQ(1, expected[0] + expected[1]);
    QQuickItem* answer = FindVisible(poll, "pollingButton");
    ASSERT_NE(nullptr, answer);
    ASSERT_TRUE(Until([&] { return answer->isEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(Click(answer));
    ASSERT_TRUE(Until([&] { return poll->property("answered").toBool() && !PollsImpl::getInstance()->loading(); }));
    EXPECT_EQ(0, PollsImpl::getInstance()->noPollCount());
    // The answer went out once, as the other client's account.
    std::vector<QJsonObject> answers;
    for (const auto& r : resttest::RestPeerHarness::peer->Requests())
        if (r.path.find("/uc/voting/answer") != std::string::npos)
            answers.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object());
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(bob.userId, answers[0].value("user_id").toVariant().toLongLong());
    EXPECT_EQ(57, answers[0].value("voting_topic_id").toInt());

    // Back on the host's list: one vote, on the ticked option; the host itself
    // has not answered.
    HostTurn();
    QVariant switched;
    ASSERT_TRUE(QMetaObject::invokeMethod(hostPage, "switchPage", Q_RETURN_ARG(QVariant, switched),
                                          Q_ARG(QVariant, QStringLiteral("PollsList"))));
    ASSERT_TRUE(Until([&] { return OnPage(hostPage, "PollsList") && !hostPolls->loading(); }));
    PollsListItemModelData* row = hostPolls->pollsListModel()->findModelInfo(57);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(QStringLiteral("Lunch?"), row->theme());
    EXPECT_EQ(1, row->totalVotes());
    EXPECT_EQ(1, row->polled());
    EXPECT_EQ(1, hostPolls->noPollCount());
    PollsOptionModel* options = hostPolls->pollsListModel()->optionModelOf(57);
    ASSERT_NE(nullptr, options);
    ASSERT_EQ(2, options->count());
    std::vector<int> votes;
    for (int i = 0; i < options->count(); ++i)
        votes.push_back(options->data(options->index(i), PollsOptionModel::CurVotesRole).toInt());
    EXPECT_EQ(expected, votes);
}

}  // namespace pollsendtoend
