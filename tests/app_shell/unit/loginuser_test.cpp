// The signed-in user: notify rules, assignment order, logout.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "contacts/chatsdatamgr.h"
#include "database/imdatabase.h"
#include "rest/uchttpapikeymgr.h"
#include "shell/loginusermgr.h"

namespace {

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
    u.setHeadColor("#000000");
    EXPECT_EQ(1, email.count());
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
    current = same;
    EXPECT_EQ(0, id.count());
    EXPECT_EQ(0, email.count());
    EXPECT_EQ(0, key.count());
    EXPECT_EQ(1, password.count());
    current = current;  // self-assignment: nothing
    EXPECT_EQ(1, password.count());
}

TEST(LoginUser, UserIdNotifiesAllSixtyFourBits) {
    LoginUser u;
    QSignalSpy id(&u, &LoginUser::userIdChanged);
    u.setUserId(0x100000005ull);
    ASSERT_EQ(1, id.count());
    EXPECT_EQ(0x100000005ull, id.at(0).at(0).toULongLong());
}

TEST(LoginUser, SecretsAreNotQmlProperties) {
    const QMetaObject& mo = LoginUser::staticMetaObject;
    for (const char* name : {"password", "keyCode", "ucKeyCode"}) EXPECT_EQ(-1, mo.indexOfProperty(name)) << name;
    for (const char* name : {"userId", "email", "displayName", "headColor"})
        EXPECT_NE(-1, mo.indexOfProperty(name)) << name;
}

TEST(LoginUserMgr, LoginLogoutAndTheSixtyFourBitRule) {
    LoginUserMgr* mgr = LoginUserMgr::createInstance();
    ImDatabase::createInstance();
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::createInstance();
    keys->setUserId(5);
    keys->setKeyPair("k", "p");
    EXPECT_FALSE(mgr->isLogin());
    LoginUser noId = MakeUser(0);
    mgr->setLoginUser(noId);
    EXPECT_FALSE(mgr->isLogin());  // other values set, id 0
    mgr->setLoginUser(MakeUser(0x100000000ull));
    EXPECT_TRUE(mgr->isLogin());  // low 32 bits 0, high bits set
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
