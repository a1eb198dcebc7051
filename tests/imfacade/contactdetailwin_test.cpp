// The contact detail window's content as the program loads it, signed in to
// the local IM server and bound to the local account web service: a saved
// name goes out with its runs of blanks folded, under the friend's id; the
// invitation buttons open the mail program's and Gmail's links and copy the
// service's text, each "\n" of the text a line break.
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <memory>

#include "actions/confdatacontainer.h"
#include "config/confconfig.h"
#include "contacts/contactsdetailimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "im/emailservice.h"
#include "imfacadefixture.h"
#include "invite/userinvitecontentimpl.h"
#include "qml/qmlresources.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginusermgr.h"
#include "soappeer.h"
#include "top/vlqmlengine.h"
#include "webservice/webservice.h"

using namespace imfacade;

// Catches the links the program hands to the desktop.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Holds the links in the order they were opened. The mail test empties it before each click,
    // so the first entry belongs to that click.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by its name, given as the string "open" in setUrlHandler.
    // Renaming it or changing its argument would still compile, but no link would arrive.
    void open(const QUrl& url) { urls << url; }
};

namespace {

// The service's texts: a backslash and "n" between lines, and the
// characters a link must carry as they are.
const char kMailText[] = "Join me 100% +1 & more\\nhttps://velmora.test/j?a=1&b=2\\nBye";
// Ends in a backslash and "n" as well, so the expected clipboard text must end in a line break
// too, not only hold one between its lines.
const char kCopyText[] = "Copy me\\nline two\\n";

// Signs in as Alice for each test and shows the detail page in a real window. A test calls
// showDetail, looks up items with find by object name and presses them with click, so the page's
// own handlers run.
class ContactDetailWindowTest : public ImWorld {
protected:
    void SetUp() override {
        ImWorld::SetUp();
        createQmlSingletons();
        startPeer();
        signIn(kAlice, "alice-demo");
        // The contact list arrives some time after sign-in. Waiting for a first row keeps a late
        // load from running into the window under test.
        ASSERT_TRUE(waitFor([&] { return ImContactsMgr::getInstance()->allContactsModel()->count() > 0; }));
        // The login user is filled in by hand. The invitation tests rely on both values: the id
        // goes to the web service and the display name into the mail's subject.
        LoginUserMgr::getInstance()->loginUser()->setUserId(kAlice);
        LoginUserMgr::getInstance()->loginUser()->setDisplayName(QStringLiteral("Alice"));
    }
    void TearDown() override {
        // Link handlers are registered for the whole process, so they are released here. Only the
        // derived fixture sets them, and unsetting a scheme without a handler does nothing.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // The window goes before the engine that created it, and both go before the QML singletons
        // are destroyed below.
        m_window.reset();
        m_engine.reset();
        // The edit flag lives in the manager, not in the window, so a test that opened the page
        // for editing would otherwise leave it set for the next one.
        if (VlContactsDetailWinMgr::getInstance() != nullptr) VlContactsDetailWinMgr::getInstance()->setIsEdit(false);
        LoginUserMgr::getInstance()->loginUser()->setDisplayName(QString());
        LoginUserMgr::getInstance()->loginUser()->setUserId(0);
        destroyQmlSingletons();
        ImWorld::TearDown();
    }
    // The detail content of `contact` in a window of 400 by 600.
    QQuickItem* showDetail(const ImContactsModelData& contact, bool edit) {
        // A static local is initialised once per process, so the resources are registered on the
        // first call however many tests open a window.
        static const bool resources = [] {
            initQmlResources();
            return true;
        }();
        (void)resources;
        // The page takes no contact of its own in the QML below, so the manager must hold the
        // contact and the edit flag before the component is created.
        VlContactsDetailWinMgr::getInstance()->setContactData(contact, edit);
        // Meant for one call per test: a second call would replace the engine while the window
        // made by the first one still exists.
        m_engine = std::make_unique<VlQmlEngine>();
        m_engine->setup();
        QQmlComponent component(m_engine.get());
        // The URL names no real file. It gives the inline text a base address inside the Contract
        // folder, against which relative names are resolved.
        component.setData(
            "import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport Contract 1.0\n"
            "Window { width: 400; height: 600; visible: true\n"
            "  property alias page: page\n"
            "  VlContactsDetailContainer { id: page; anchors.fill: parent } }",
            QUrl(QStringLiteral("qrc:/VlQml/VlQml/Contract/Contract/detailtest.qml")));
        // On a QML error create returns null, and errorString then says why. Otherwise the caller
        // owns the new window, hence the unique_ptr.
        m_window.reset(component.create(m_engine->rootContext()));
        EXPECT_NE(m_window, nullptr) << component.errorString().toStdString();
        if (!m_window) return nullptr;
        auto* content = m_window->property("page").value<QQuickItem*>();
        // The page is sized by its anchors to the window. A height above 0 shows that this has
        // happened, and click needs real sizes to find an item's centre.
        EXPECT_TRUE(waitFor([&] { return content->height() > 0; }));
        return content;
    }
    // Searches depth first and returns the first match, or null. It checks the object itself, then
    // its QObject children, then its visual child items. The last step matters because items made
    // by a Repeater or a view hang in the visual tree without being QObject children of the item
    // that shows them.
    static QObject* find(QObject* root, const QString& name) {
        if (root == nullptr) return nullptr;
        if (root->objectName() == name) return root;
        for (QObject* child : root->children())
            if (QObject* hit = find(child, name)) return hit;
        if (auto* item = qobject_cast<QQuickItem*>(root))
            for (QQuickItem* child : item->childItems())
                if (QObject* hit = find(child, name)) return hit;
        return nullptr;
    }
    // A failed ASSERT in here leaves only this helper, not the calling test, which then fails at
    // its next wait.
    void click(QQuickItem* item) {
        auto* win = qobject_cast<QQuickWindow*>(m_window.get());
        ASSERT_NE(win, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
        // The centre is taken in the item's own coordinates and mapped to the window's: an item of
        // 80 by 30 is pressed at its (40, 15), wherever it lies.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Builds a contact with fstate 1 throughout. The last argument makes the difference: the
    // rename test passes 1, and the invitation tests pass -1 and expect the invitation area to
    // show.
    static ImContactsModelData friendOf(quint64 id, const char* name, const char* email, int ustate) {
        ImContactsModelData d;
        d.setUserId(id);
        d.setRemarkName(QString::fromLatin1(name));
        d.setEmail(QString::fromLatin1(email));
        d.setFstate(1);
        d.setUstate(ustate);
        return d;
    }
    // Declared before the window, so that even without TearDown the members are destroyed in the
    // right order, window first.
    std::unique_ptr<VlQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;
};

}  // namespace

TEST_F(ContactDetailWindowTest, SavedNameGoesOutWithBlanksFoldedUnderTheFriendsId) {
    QQuickItem* content = showDetail(friendOf(kBob, "Bob", "bob@demo.velmora.test", 1), true);
    ASSERT_NE(content, nullptr);
    QObject* field = find(content, QStringLiteral("nameField"));
    auto* save = qobject_cast<QQuickItem*>(find(content, QStringLiteral("saveButton")));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Bob"));
    QObject* impl = content->property("impl").value<QObject*>();
    ASSERT_NE(impl, nullptr);
    // The spies are in place before the click, so that no early signal is missed. The string form
    // of SIGNAL is needed because impl is known here only as a QObject.
    QSignalSpy failed(impl, SIGNAL(sigModifyRemarkNameFailed()));
    QSignalSpy toasts(impl, SIGNAL(sigToastMsg(QString)));
    QSignalSpy replies(ImBizService::getInstance(), &ImBizService::sgl_modifyFriendInfo);

    // Three blanks go in, and the request below must carry "a b" with one.
    field->setProperty("text", QStringLiteral("a   b"));
    click(save);
    ASSERT_TRUE(waitFor([&] { return m_peer->requestCount(0x208) == 1; }));
    Im::User::FriendModInfoReq req;
    ASSERT_TRUE(req.ParseFromString(m_peer->lastRequestBody(0x208).toStdString()));
    EXPECT_EQ(QString::fromStdString(req.remark_name()), QStringLiteral("a b"));
    // The friend is named by the destination id the peer saw with the request. The id Alice signed
    // in with would be wrong here.
    EXPECT_EQ(m_peer->lastDestUserId(0x208), kBob);
    EXPECT_FALSE(VlContactsDetailWinMgr::getInstance()->isEdit());
    // The server takes it: nothing to say.
    ASSERT_TRUE(waitFor([&] { return replies.count() == 1; }));
    // Delivers signals still queued after the reply, so that a late failure or toast is counted
    // before the two checks for zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(toasts.count(), 0);
}

namespace {

// The detail window of a contact without an account, its invitation texts
// from the local account web service.
class DetailInvitationTest : public ContactDetailWindowTest {
protected:
    void SetUp() override {
        ContactDetailWindowTest::SetUp();
        std::string error;
        ASSERT_TRUE(m_soapConfig.Load(testpaths::DemoConfig(), &error)) << error;
        // Both language variants get the same text, so the expected result does not depend on
        // which one the program asks for.
        for (const char* kind : {"email_invite", "email_invite_zh"}) m_soapConfig.invites[kind] = kMailText;
        for (const char* kind : {"copy_invite", "copy_invite_zh"}) m_soapConfig.invites[kind] = kCopyText;
        // The port is not fixed here; it is read back with Port() for the service address below.
        ASSERT_TRUE(m_soap.Start(m_soapConfig, 0, 0, &error)) << error;
        m_coreConfig.InitConfig();
        m_container.Init(nullptr, nullptr, &m_coreConfig, nullptr, nullptr, nullptr);
        ASSERT_EQ(1, m_ws.Init("http://127.0.0.1:" + std::to_string(m_soap.Port()) + "/ParlaneApi/plService"));
        m_container.SetGlobalWebService(&m_ws);
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_links, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_links, "open");
    }
    void TearDown() override {
        // The base class goes first: it releases the link handlers and destroys the page that uses
        // the service. Only then is the server stopped.
        ContactDetailWindowTest::TearDown();
        m_soap.Stop();
    }
    // The content with its invitation object bound to the local service.
    QQuickItem* showGuest() {
        QQuickItem* content = showDetail(friendOf(kCarol, "Guest", "guest+1@demo.velmora.test", -1), false);
        if (content == nullptr) return nullptr;
        auto* impl = qobject_cast<ContactsDetailImpl*>(content->property("impl").value<QObject*>());
        EXPECT_NE(impl, nullptr);
        if (impl == nullptr) return nullptr;
        // Must come after the page is built, since the page creates the object, and before any
        // click, since a click makes it ask the service.
        impl->inviteContent()->setContainer(&m_container);
        EXPECT_TRUE(find(content, QStringLiteral("inviteArea"))->property("visible").toBool());
        return content;
    }
    static QString lan(const char* key, const char* text) {
        return CVLLanguageManager::getInstance()->text(QLatin1String(key), QString::fromUtf8(text));
    }
    soappeer::SoapPeerConfig m_soapConfig;
    soappeer::SoapPeer m_soap;
    CConfConfig m_coreConfig;
    CConfDataContainer m_container;
    CWebService m_ws;
    LinkCatcher m_links;
};

}  // namespace

TEST_F(DetailInvitationTest, MailLinksCarryTheServiceTextWithLineBreaks) {
    QQuickItem* content = showGuest();
    ASSERT_NE(content, nullptr);
    // The text holds XXX where the inviter's name belongs, so the expected subject contains
    // "Alice", the display name set in SetUp.
    const QString subject =
        lan("VL10038", "XXX邀请你加入Velmora").replace(QStringLiteral("XXX"), QStringLiteral("Alice"));
    const QString body = QStringLiteral("Join me 100% +1 & more\r\nhttps://velmora.test/j?a=1&b=2\r\nBye");
    const QString to = QStringLiteral("guest+1@demo.velmora.test");
    // A known text to compare with later: a link that also wrote to the clipboard would replace
    // "before".
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    struct Case {
        const char* name;
        const char* button;
        QString scheme;
        QString host;
        QString path;
        const char* subjectKey;
    };
    // The two links differ in shape. A mailto link has no host and carries the address as its
    // path; Gmail's has a host and a fixed path and takes the address in its query. The subject's
    // key differs too.
    const QList<Case> cases = {
        {"the mail program", "invite_0", "mailto", QString(), to, "subject"},
        {"Gmail", "invite_1", "https", EmailService::webMailHost(), "/mail/u/0/", "su"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_links.urls.clear();
        auto* button = qobject_cast<QQuickItem*>(find(content, QString::fromLatin1(c.button)));
        ASSERT_NE(button, nullptr);
        click(button);
        ASSERT_TRUE(waitFor([&] { return !m_links.urls.isEmpty(); }, 20000));
        const auto sent = m_soap.LastFields();
        // rfind with position 0 tests for a prefix, so "email_invite" and "email_invite_zh" both
        // pass.
        EXPECT_EQ(sent.at("type").rfind("email_invite", 0), 0u) << sent.at("type");
        EXPECT_EQ(sent.at("email"), "guest+1@demo.velmora.test");
        EXPECT_EQ(sent.at("userId"), std::to_string(kAlice));
        ASSERT_EQ(m_links.urls.size(), 1);
        const QUrl url = m_links.urls.first();
        EXPECT_EQ(url.scheme(), c.scheme);
        EXPECT_EQ(url.authority(), c.host);
        EXPECT_EQ(url.path(QUrl::FullyDecoded), c.path);
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue(QLatin1String(c.subjectKey), QUrl::FullyDecoded), subject);
        // QUrlQuery does not read "+" as a blank, so blanks and the plus sign must each arrive as
        // themselves. An unescaped "&" would end the value early, at "Join me 100% +1 ".
        EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
        if (c.scheme == QLatin1String("https")) {
            EXPECT_EQ(query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded), to);
            EXPECT_EQ(query.queryItemValue(QStringLiteral("view")), QStringLiteral("cm"));
        }
        // Nothing lands on the clipboard for a link.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }
}

TEST_F(DetailInvitationTest, CopyPutsTheServiceTextOnTheClipboardWithLineFeeds) {
    QQuickItem* content = showGuest();
    ASSERT_NE(content, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QObject* impl = content->property("impl").value<QObject*>();
    QSignalSpy toasts(impl, SIGNAL(sigToastMsg(QString)));
    auto* button = qobject_cast<QQuickItem*>(find(content, QStringLiteral("invite_2")));
    ASSERT_NE(button, nullptr);
    click(button);
    // The toast marks the end of the round trip to the service, so the clipboard is read only
    // after it.
    ASSERT_TRUE(waitFor([&] { return toasts.count() == 1; }, 20000));
    EXPECT_EQ(toasts.first().at(0).toString(), lan("VL10618", "已拷贝"));
    // Here a line break is a single line feed, unlike the "\r\n" in the mail body, and the one at
    // the end is kept.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Copy me\nline two\n"));
    EXPECT_EQ(m_soap.LastFields().at("type").rfind("copy_invite", 0), 0u);
    EXPECT_TRUE(m_links.urls.isEmpty());
}

#include "contactdetailwin_test.moc"
