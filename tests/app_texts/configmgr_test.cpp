// The main program's settings and the configuration objects for QML.
#include "shell/configmgr.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>

#include "shell/clientconfig.h"
#include "shell/meetingsetting.h"
#include "shell/omsurlconfig.h"
#include "shell/shareconfig.h"
#include "shell/systeminfoabout.h"
#include "shell/thirdcalendarconfig.h"
#include "shell/thirdcontactsconfig.h"
#include "shell/vlscreen.h"
#include "shelltestenv.h"

namespace {

// The core configuration with a Google contact service, an Outlook calendar
// and the account pages, as its data files would give them.
class ThirdPartyConfig : public CConfConfig {
public:
    // Returns 1 with the record filled, or 0 with it untouched; load() turns a 0 into a null entry
    // for that service. The values are positional: name, redirect, OAuth, token and result
    // addresses, then the request header.
    int ReadThirdContacts(const char16_t* name, OldThirdContactsConfig& config) override {
        if (std::u16string(name) != u"Google") return 0;
        config = {u"Google", u"https://r", u"https://o", u"https://t", u"https://res", u"Header: 1"};
        return 1;
    }
    int ReadThirdCalendar(const char* name, OldThirdCalendarConfig& config) override {
        if (std::string(name) != "Outlook") return 0;
        config = {"Outlook", "https://cr", "https://co", "https://ct", "https://cres"};
        return 1;
    }
    // The order is sign-up, forgotten password, plan, update, help. A swap here would surface as a
    // wrong address in the checks of the load test.
    int ReadOmsUrl(OldOmsUrlConfig& config) override {
        config = {"https://signup", "https://forgot", "https://plan", "https://update", "https://help"};
        return 1;
    }
};

class ConfigMgrTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so the next test does not inherit this manager's state.
    // InitialState has already destroyed the instance by then, so a second destroy must be
    // harmless.
    void TearDown() override { ConfigMgr::destroyInstance(); }
};

TEST_F(ConfigMgrTest, InitialState) {
    ConfigMgr* mgr = ConfigMgr::createInstance();
    EXPECT_EQ(ConfigMgr::getInstance(), mgr);
    // A second create hands back the existing manager rather than replacing it.
    EXPECT_EQ(ConfigMgr::createInstance(), mgr);
    // The ids are fixed numbers that callers may pass directly: 2 and 4 are used that way for
    // Google and Outlook in the load test.
    EXPECT_EQ(mgr->google(), 2);
    EXPECT_EQ(mgr->facebook(), 3);
    EXPECT_EQ(mgr->outlook(), 4);
    EXPECT_FALSE(mgr->supportIcsFile());
    // Before load() there is no entry for any id tried here, so a lookup has to be checked for
    // null.
    EXPECT_EQ(mgr->thirdContactsConfig(2), nullptr);
    EXPECT_EQ(mgr->clientConfig()->paltform(), ClientConfig::WINDOWS);
    EXPECT_TRUE(mgr->clientConfig()->version().isEmpty());
    EXPECT_TRUE(mgr->iniPath().endsWith(QStringLiteral("/Velmora/com.velmora.settings.ini")));
    EXPECT_TRUE(ConfigMgr::isWindows());
    EXPECT_FALSE(ConfigMgr::isMac());
    ConfigMgr::destroyInstance();
    EXPECT_EQ(ConfigMgr::getInstance(), nullptr);
}

TEST_F(ConfigMgrTest, LoadsFromTheCoreConfiguration) {
    // The replacement core configuration has to be in place before load() and stay alive while it
    // reads.
    shelltest::CoreConfigScope core(std::make_unique<ThirdPartyConfig>());
    ConfigMgr* mgr = ConfigMgr::createInstance();
    // The spy is attached before load() because the signal is sent during that call.
    QSignalSpy icsSpy(mgr, &ConfigMgr::supportIcsFileChanged);
    mgr->load();

    // The default product id "KVS001" does not make this build a Mac.
    EXPECT_EQ(mgr->clientConfig()->paltform(), ClientConfig::WINDOWS);
    EXPECT_EQ(mgr->clientConfig()->version(), QStringLiteral("03.08.03.05"));
    // Calendar files open on this desktop.
    EXPECT_TRUE(mgr->supportIcsFile());
    // One signal for the step from false to true. It is an ASSERT because at(0) below needs a
    // recorded signal.
    ASSERT_EQ(icsSpy.count(), 1);
    EXPECT_TRUE(icsSpy.at(0).at(0).toBool());

    OmsUrlConfig* oms = mgr->omsUrlConfig();
    EXPECT_EQ(oms->plan(), QStringLiteral("https://plan"));
    EXPECT_EQ(oms->updatePlan(), QStringLiteral("https://update"));
    EXPECT_EQ(oms->signup(), QStringLiteral("https://signup"));
    EXPECT_EQ(oms->forgotPassword(), QStringLiteral("https://forgot"));
    EXPECT_EQ(oms->help(), QStringLiteral("https://help"));

    ThirdContactsConfig* google = mgr->thirdContactsConfig(mgr->google());
    ASSERT_NE(google, nullptr);
    EXPECT_EQ(google->name(), QStringLiteral("Google"));
    EXPECT_EQ(google->redirectUrl(), QStringLiteral("https://r"));
    EXPECT_EQ(google->oauthUrl(), QStringLiteral("https://o"));
    EXPECT_EQ(google->tokenUrl(), QStringLiteral("https://t"));
    EXPECT_EQ(google->resultUrl(), QStringLiteral("https://res"));
    EXPECT_EQ(google->resultRequestHeader(), QStringLiteral("Header: 1"));
    // The manager is the QObject parent, so it deletes the entry; callers must not delete it or
    // keep the pointer past destroyInstance().
    EXPECT_EQ(google->parent(), mgr);
    // The contact reader answered 0 for these services, which leaves them without an entry.
    EXPECT_EQ(mgr->thirdContactsConfig(mgr->outlook()), nullptr);
    EXPECT_EQ(mgr->thirdContactsConfig(mgr->facebook()), nullptr);
    ThirdCalendarConfig* outlook = mgr->thirdCalendarConfig(4);
    ASSERT_NE(outlook, nullptr);
    EXPECT_EQ(outlook->name(), QStringLiteral("Outlook"));
    EXPECT_EQ(outlook->resultUrl(), QStringLiteral("https://cres"));
    // Contacts and calendars are separate tables: Google, id 2, has a contact entry but no
    // calendar entry.
    EXPECT_EQ(mgr->thirdCalendarConfig(2), nullptr);
}

// The first manager saves and is destroyed, so the second can get the values only from disk.
// load() and the two save calls are explicit steps; setting a value alone does not store it.
TEST_F(ConfigMgrTest, SettingsSurviveARestart) {
    {
        ConfigMgr* mgr = ConfigMgr::createInstance();
        mgr->load();
        mgr->meetingSetting()->setAudioDefaultMute(true);
        mgr->meetingSetting()->setAudioNeedGranted(true);
        mgr->saveMeetingSetting();
        mgr->shareConfig()->setHideVelmoraWin(true);
        mgr->saveShareConfig();
        ConfigMgr::destroyInstance();
    }
    ConfigMgr* mgr = ConfigMgr::createInstance();
    // Still the default before load(), which proves that the true seen afterwards was read from
    // storage.
    EXPECT_FALSE(mgr->meetingSetting()->audioDefaultMute());
    mgr->load();
    EXPECT_TRUE(mgr->meetingSetting()->audioDefaultMute());
    EXPECT_TRUE(mgr->meetingSetting()->audioNeedGranted());
    EXPECT_TRUE(mgr->shareConfig()->hideVelmoraWin());
    // Where they live: the ini file's group and the native settings' key.
    QSettings ini(mgr->iniPath(), QSettings::IniFormat);
    EXPECT_TRUE(ini.value(QStringLiteral("Meeting/AudioDefaultMute")).toBool());
    QSettings native(QStringLiteral("Velmora"), QStringLiteral("VelmoraDesktop"));
    EXPECT_TRUE(native.value(QStringLiteral("ShareSetting/ShareScreenHideVelmoraWin")).toBool());

    // The stored settings outlive the manager, so they are put back to false for whatever runs
    // next against the same storage.
    mgr->meetingSetting()->setAudioDefaultMute(false);
    mgr->meetingSetting()->setAudioNeedGranted(false);
    mgr->saveMeetingSetting();
    mgr->shareConfig()->setHideVelmoraWin(false);
    mgr->saveShareConfig();
}

TEST_F(ConfigMgrTest, MissingIniKeysLeaveValues) {
    // The manager is created here just to learn the path. The file is removed before load(), so
    // neither meeting key exists.
    QFile::remove(ConfigMgr::createInstance()->iniPath());
    ConfigMgr* mgr = ConfigMgr::getInstance();
    // Set to true, the opposite of the default, so a load() that wrote false for a missing key
    // would be caught.
    mgr->meetingSetting()->setAudioNeedGranted(true);
    mgr->load();
    EXPECT_TRUE(mgr->meetingSetting()->audioNeedGranted());
    EXPECT_FALSE(mgr->meetingSetting()->audioDefaultMute());
}

// The meeting defaults are written as 0 or 1 and read back from that form
// and from the "true" / "false" an earlier build wrote.
TEST_F(ConfigMgrTest, MeetingDefaultsStoredAsDigitsAndReadInBothForms) {
    ConfigMgr* mgr = ConfigMgr::createInstance();
    for (const bool mute : {true, false}) {
        mgr->meetingSetting()->setAudioDefaultMute(mute);
        // The two settings get opposite values, so swapped keys would fail: with mute true the
        // file must hold AudioDefaultMute=1 and AudioNeedGranted=0.
        mgr->meetingSetting()->setAudioNeedGranted(!mute);
        mgr->saveMeetingSetting();
        // The raw text is read because QSettings converts "1" and "true" alike and would hide
        // which form was written. This also relies on saveMeetingSetting() having flushed the file
        // before it returns.
        QFile file(mgr->iniPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("AudioDefaultMute=%1").arg(mute ? 1 : 0))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("AudioNeedGranted=%1").arg(mute ? 0 : 1))) << text.toStdString();
    }
    struct Case {
        const char* stored;
        bool expected;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"true", true}, Case{"false", false}}) {
        {
            // The inner scope destroys this QSettings, which writes its pending change to the file
            // before load() reads it.
            QSettings ini(mgr->iniPath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Meeting/AudioDefaultMute"), QString::fromLatin1(c.stored));
        }
        // Starting from the opposite value means load() has to change it; for stored "0" the
        // setting is true beforehand and must end up false.
        mgr->meetingSetting()->setAudioDefaultMute(!c.expected);
        mgr->load();
        EXPECT_EQ(c.expected, mgr->meetingSetting()->audioDefaultMute()) << c.stored;
    }
}

TEST_F(ConfigMgrTest, SupportIcsFileAnnouncesChangesOnly) {
    ConfigMgr* mgr = ConfigMgr::createInstance();
    QSignalSpy spy(mgr, &ConfigMgr::supportIcsFileChanged);
    // False is already the initial value and the second true repeats the first, so only the middle
    // call counts.
    mgr->setSupportIcsFile(false);
    mgr->setSupportIcsFile(true);
    mgr->setSupportIcsFile(true);
    EXPECT_EQ(spy.count(), 1);
}

// Each text property of an object: set to the same value emits nothing, to
// another emits once with the new value.
template <typename Object, typename Signal>
void checkTextProperty(Object& object, void (Object::*setter)(const QString&), QString (Object::*getter)() const,
                       Signal signal) {
    // The three calls that follow give two signals: "one" is new, its repeat is silent, and "two"
    // is new. The property must not hold "one" beforehand, or the count would be one.
    QSignalSpy spy(&object, signal);
    (object.*setter)(QStringLiteral("one"));
    (object.*setter)(QStringLiteral("one"));
    (object.*setter)(QStringLiteral("two"));
    // A failed ASSERT leaves only this helper; the calling test goes on to its next property. It
    // also guards the at(1) access below.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("two"));
    EXPECT_EQ((object.*getter)(), QStringLiteral("two"));
}

TEST(ConfigObjects, TextSettersAnnounceChangesOnly) {
    ClientConfig client;
    checkTextProperty(client, &ClientConfig::setVersion, &ClientConfig::version, &ClientConfig::versionChanged);
    ThirdContactsConfig contacts;
    using C = ThirdContactsConfig;
    // The same object serves all its properties. Each call attaches its own spy to one signal, so
    // changes made by earlier calls are not counted.
    checkTextProperty(contacts, &C::setName, &C::name, &C::nameChanged);
    checkTextProperty(contacts, &C::setRedirectUrl, &C::redirectUrl, &C::redirectUrlChanged);
    checkTextProperty(contacts, &C::setOauthUrl, &C::oauthUrl, &C::oauthUrlChanged);
    checkTextProperty(contacts, &C::setTokenUrl, &C::tokenUrl, &C::tokenUrlChanged);
    checkTextProperty(contacts, &C::setResultUrl, &C::resultUrl, &C::resultUrlChanged);
    checkTextProperty(contacts, &C::setResultRequestHeader, &C::resultRequestHeader, &C::resultRequestHeaderChanged);
    ThirdCalendarConfig calendar;
    using K = ThirdCalendarConfig;
    checkTextProperty(calendar, &K::setName, &K::name, &K::nameChanged);
    checkTextProperty(calendar, &K::setResultUrl, &K::resultUrl, &K::resultUrlChanged);
    OmsUrlConfig oms;
    checkTextProperty(oms, &OmsUrlConfig::setPlan, &OmsUrlConfig::plan, &OmsUrlConfig::planChanged);
    checkTextProperty(oms, &OmsUrlConfig::setHelp, &OmsUrlConfig::help, &OmsUrlConfig::helpChanged);
}

TEST(ConfigObjects, BoolAndEnumSettersAnnounceChangesOnly) {
    ClientConfig client;
    QSignalSpy platformSpy(&client, &ClientConfig::paltformChanged);
    // WINDOWS is the starting platform, so this call is silent and only the switch to MAC is
    // counted. The two flags below follow the same pattern, starting from false.
    client.setPaltform(ClientConfig::WINDOWS);
    client.setPaltform(ClientConfig::MAC);
    EXPECT_EQ(platformSpy.count(), 1);

    ShareConfig share;
    QSignalSpy shareSpy(&share, &ShareConfig::hideVelmoraWinChanged);
    share.setHideVelmoraWin(false);
    share.setHideVelmoraWin(true);
    EXPECT_EQ(shareSpy.count(), 1);

    MeetingSetting meeting;
    QSignalSpy muteSpy(&meeting, &MeetingSetting::audioDefaultMuteChanged);
    meeting.setAudioDefaultMute(false);
    meeting.setAudioDefaultMute(true);
    EXPECT_EQ(muteSpy.count(), 1);
}

TEST(ConfigObjects, CopiesCarryValuesAndAssignmentAnnounces) {
    ThirdContactsConfig source;
    source.setName(QStringLiteral("Google"));
    source.setResultRequestHeader(QStringLiteral("H"));
    // QObject cannot be copied, so the copy constructor has to carry the fields over itself. The
    // copy starts without a parent, which leaves its lifetime to whoever made it.
    ThirdContactsConfig copy(source);
    EXPECT_EQ(copy.name(), QStringLiteral("Google"));
    EXPECT_EQ(copy.resultRequestHeader(), QStringLiteral("H"));
    EXPECT_EQ(copy.parent(), nullptr);

    ThirdContactsConfig target;
    target.setName(QStringLiteral("Google"));
    QSignalSpy nameSpy(&target, &ThirdContactsConfig::nameChanged);
    QSignalSpy headerSpy(&target, &ThirdContactsConfig::resultRequestHeaderChanged);
    // Assignment announces per property and only on a difference: the name is "Google" on both
    // sides and stays silent, while the header goes from empty to "H" and is announced once.
    target = source;
    EXPECT_EQ(nameSpy.count(), 0);
    EXPECT_EQ(headerSpy.count(), 1);

    ClientConfig client;
    client.setVersion(QStringLiteral("1.0"));
    client.setPaltform(ClientConfig::MAC);
    ClientConfig other;
    QSignalSpy versionSpy(&other, &ClientConfig::versionChanged);
    // The version goes from empty to "1.0", giving one signal, and the platform moves from the
    // default to MAC.
    other = client;
    EXPECT_EQ(other.paltform(), ClientConfig::MAC);
    EXPECT_EQ(versionSpy.count(), 1);
    OmsUrlConfig oms;
    oms.setHelp(QStringLiteral("h"));
    EXPECT_EQ(OmsUrlConfig(oms).help(), QStringLiteral("h"));
}

TEST(ConfigObjects, TimeModeAnnouncesEveryCall) {
    SystemInfoAbout* info = SystemInfoAbout::createInstance();
    EXPECT_EQ(SystemInfoAbout::getInstance(), info);
    EXPECT_TRUE(info->timeMode());
    QSignalSpy spy(info, &SystemInfoAbout::timeModeChanged);
    // True is already the current mode, yet both calls are announced. Listeners therefore cannot
    // take this signal as proof of a change, unlike those of the configuration objects above.
    info->setTimeMode(true);
    info->setTimeMode(true);
    info->setTimeMode(false);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_FALSE(spy.at(2).at(0).toBool());
    // Nothing in this plain TEST cleans up afterwards, so the shared instance is destroyed by hand
    // to keep its changed mode from reaching later tests.
    SystemInfoAbout::destroyInstance();
    EXPECT_EQ(SystemInfoAbout::getInstance(), nullptr);
}

TEST(ConfigObjects, ScreenGeometryAnnouncesEveryCall) {
    VlScreen* screen = VlScreen::createInstance();
    // Needs a running QGuiApplication with a primary screen. The new instance must already hold
    // that screen's geometry without any setter being called.
    const QRect geometry = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(screen->priX(), geometry.x());
    EXPECT_EQ(screen->priY(), geometry.y());
    EXPECT_EQ(screen->priW(), geometry.width());
    EXPECT_EQ(screen->priH(), geometry.height());
    QSignalSpy spy(screen, &VlScreen::priWChanged);
    QSignalSpy hSpy(screen, &VlScreen::priHChanged);
    // Setting the width to its present value still signals, so the two width calls give two
    // signals, the second carrying 800. The height gives one for an unchanged value.
    screen->setPriW(screen->priW());
    screen->setPriW(800);
    screen->setPriH(screen->priH());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 800);
    EXPECT_EQ(hSpy.count(), 1);
    // Discards the instance along with the made-up width of 800, so a later createInstance()
    // starts afresh.
    VlScreen::destroyInstance();
    EXPECT_EQ(VlScreen::getInstance(), nullptr);
}

}  // namespace
