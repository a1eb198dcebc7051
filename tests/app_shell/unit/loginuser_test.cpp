// The signed-in user: notify rules, assignment order, logout.
#include <gtest/gtest.h>

#include <QJSValue>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <memory>

#include "contacts/chatsdatamgr.h"
#include "database/imdatabase.h"
#include "rest/uchttpapikeymgr.h"
#include "shell/loginusermgr.h"

namespace {

// Covers the signed-in user object and the manager that holds it. The user tests count change
// signals with QSignalSpy and look at the object through the meta-object and a QML document, which
// must not see the secrets. MakeUser fills the fields with known values, so two calls with the
// same id give equal users. The manager test also needs the database and the API key manager,
// which are singletons: it creates them first, follows sign-in and logout through them, and
// destroys them at the end so that no state stays for other tests.
LoginUser MakeUser(qulonglong id) {
    LoginUser u;
    u.setUserId(id);
    u.setEmail("a@example.com");
    u.setDisplayName("Ann");
    u.setKeyCode("k1");
    u.setPassword("secret");
    u.setHeadColor("#112233");
    u.setUcKeyCode("uc1");
    return u;
}

}  // namespace

TEST(LoginUser, SettersNotifyOnlyOnChangeExceptThePassword) {
    LoginUser u;
    EXPECT_EQ(QString("#000000"), u.headColor());
    QSignalSpy email(&u, &LoginUser::emailChanged);
    QSignalSpy password(&u, &LoginUser::passwordChanged);
    QSignalSpy color(&u, &LoginUser::headColorChanged);
    u.setEmail("x");
    u.setEmail("x");
    u.setPassword("p");
    u.setPassword("p");
    // The same value as the default checked above, so this first call already counts as no change.
    u.setHeadColor("#000000");
    EXPECT_EQ(1, email.count());
    // Setting the equal password a second time notifies again, while the email stays at one
    // signal.
    EXPECT_EQ(2, password.count());
    EXPECT_EQ(0, color.count());
}

TEST(LoginUser, SameValuesAssignedNotifyOnlyThePassword) {
    LoginUser current = MakeUser(7);
    const LoginUser same = MakeUser(7);
    QSignalSpy id(&current, &LoginUser::userIdChanged);
    QSignalSpy email(&current, &LoginUser::emailChanged);
    QSignalSpy key(&current, &LoginUser::keyCodeChanged);
    QSignalSpy password(&current, &LoginUser::passwordChanged);
    // The spies were attached after current was filled, so they count just what this assignment
    // emits.
    current = same;
    EXPECT_EQ(0, id.count());
    EXPECT_EQ(0, email.count());
    EXPECT_EQ(0, key.count());
    EXPECT_EQ(1, password.count());
    current = current;  // self-assignment: nothing
    // An assignment of an equal but separate user would have raised this to 2.
    EXPECT_EQ(1, password.count());
}

TEST(LoginUser, UserIdNotifiesAllSixtyFourBits) {
    LoginUser u;
    QSignalSpy id(&u, &LoginUser::userIdChanged);
    // This is 2^32 + 5: an id cut to 32 bits anywhere on the way would arrive as 5.
    u.setUserId(0x100000005ull);
    ASSERT_EQ(1, id.count());
    EXPECT_EQ(0x100000005ull, id.at(0).at(0).toULongLong());
}

TEST(LoginUser, SecretsAreNotQmlProperties) {
    const QMetaObject& mo = LoginUser::staticMetaObject;
    // indexOfProperty gives -1 for an unknown name, so the second loop guards the first: it shows
    // that real properties are found.
    for (const char* name : {"password", "keyCode", "ucKeyCode"}) EXPECT_EQ(-1, mo.indexOfProperty(name)) << name;
    for (const char* name : {"userId", "email", "displayName", "headColor"})
        EXPECT_NE(-1, mo.indexOfProperty(name)) << name;
}

// A document that listens to every signal of the user and reads every value
// it can reach sees no secret, while the user is filled and cleared.
TEST(LoginUser, NoDocumentSeesASecret) {
    QQmlEngine engine;
    LoginUser user;
    engine.rootContext()->setContextProperty("O_User", &user);
    QQmlComponent component(&engine);
    // The for-in loop lists properties, signals and methods alike. Whatever has a connect function
    // gets a handler that notes the arguments and then reads all values again, so a secret would
    // be caught both in a signal and in a property. Values are kept as text for the comparison
    // below.
    component.setData(R"(
        import QtQml 2.15
        QtObject {
            property var seen: []
            function note(v) { if (typeof v !== "function") seen.push(String(v)) }
            function readAll() { for (var k in O_User) note(O_User[k]) }
            Component.onCompleted: {
                for (var k in O_User) {
                    if (k === "destroyed") continue  // outlives this document
                    var member = O_User[k]
                    if (member && typeof member.connect === "function")
                        member.connect(function() {
                            for (var i = 0; i < arguments.length; ++i) note(arguments[i])
                            readAll()
                        })
                }
            }
        })",
                      QUrl("qrc:/secrets.qml"));
    std::unique_ptr<QObject> doc(component.create());
    ASSERT_TRUE(doc) << component.errorString().toStdString();
    const LoginUser filled = MakeUser(9);
    // The document is already connected, so this assignment and the setters after it are heard as
    // they happen.
    user = filled;
    user.setKeyCode("k2");
    user.setUcKeyCode("uc2");
    user.setPassword(QString());
    QVariant value = doc->property("seen");
    // A QML var property can reach C++ wrapped in a QJSValue, which has to be unwrapped before it
    // turns into a string list.
    if (value.userType() == qMetaTypeId<QJSValue>()) value = value.value<QJSValue>().toVariant();
    const QStringList seen = value.toStringList();
    // Without this check the test would also pass if no handler had run.
    EXPECT_TRUE(seen.contains("a@example.com")) << "the document heard nothing";
    for (const char* secret : {"secret", "k1", "k2", "uc1", "uc2"})
        EXPECT_FALSE(seen.contains(secret)) << secret << " reached the document";
}

TEST(LoginUserMgr, LoginLogoutAndTheSixtyFourBitRule) {
    LoginUserMgr* mgr = LoginUserMgr::createInstance();
    ImDatabase::createInstance();
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::createInstance();
    // Gives the key manager an id and a key pair, so that the checks after logout have something
    // to find cleared.
    keys->setUserId(5);
    keys->setKeyPair("k", "p");
    EXPECT_FALSE(mgr->isLogin());
    // The user has an email, a password and keys but id 0, and the id alone decides whether
    // someone is signed in.
    LoginUser noId = MakeUser(0);
    mgr->setLoginUser(noId);
    EXPECT_FALSE(mgr->isLogin());  // other values set, id 0
    mgr->setLoginUser(MakeUser(0x100000000ull));
    EXPECT_TRUE(mgr->isLogin());  // low 32 bits 0, high bits set
    // Setting a user with an id also opens that user's database and loads the chats; logout must
    // undo both.
    EXPECT_EQ(0x100000000ull, ImDatabase::getInstance()->openUser());
    EXPECT_TRUE(ChatsDataMgr::isLoaded());

    QSignalSpy logout(mgr, &LoginUserMgr::sigUserLogout);
    mgr->logout();
    EXPECT_EQ(1, logout.count());
    EXPECT_FALSE(mgr->isLogin());
    EXPECT_TRUE(mgr->loginUser()->email().isEmpty());
    EXPECT_TRUE(mgr->loginUser()->password().isEmpty());
    EXPECT_EQ(QString("#112233"), mgr->loginUser()->headColor());  // kept
    EXPECT_EQ(0u, ImDatabase::getInstance()->openUser());
    EXPECT_FALSE(ChatsDataMgr::isLoaded());
    EXPECT_EQ(0u, UcHttpApiKeyMgr::getInstance()->userId());
    EXPECT_TRUE(UcHttpApiKeyMgr::getInstance()->keyCode().isEmpty());
    LoginUserMgr::destroyInstance();
    LoginUserMgr::destroyInstance();  // nothing when absent
    EXPECT_EQ(nullptr, LoginUserMgr::getInstance());
    ImDatabase::destroyInstance();
    UcHttpApiKeyMgr::destroyInstance();
}
