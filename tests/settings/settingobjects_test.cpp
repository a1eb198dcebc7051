// The settings pages' objects on their own: the autostart entry, the general,
// message, recording, sharing and meeting objects against the core
// configuration kept under the private home, the page list and the window
// manager's keys and shown flag, and the call-in list models.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include "settings/autostartentry.h"
#include "settings/meetingsettingimpl.h"
#include "settings/messagesettingimpl.h"
#include "settings/normalsettingimpl.h"
#include "settings/phonecallcountrymodel.h"
#include "settings/phonecallcountrymodeldata.h"
#include "settings/phonecallphonenummodel.h"
#include "settings/recordsettingimpl.h"
#include "settings/sharesettingimpl.h"
#include "settings/systemnavigationmodel.h"
#include "settings/systemsettingimpl.h"
#include "settings/vlsystemsettingmgr.h"
#include "settingsfixture.h"
#include "shell/configmgr.h"
#include "shell/guicommon.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/meetingsetting.h"
#include "shell/shareconfig.h"
#include "shell/vlsignaler.h"
#include "top/velmoraapp.h"

namespace {

// Returns an empty string when the file cannot be opened. The checks on the text then fail by
// themselves, without a separate error path.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Takes the addresses handed to the desktop (QDesktopServices::setUrlHandler).
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // Called by name through the meta-object system, so it has to be a slot of a class with
    // Q_OBJECT. As that class is declared in this source file, its generated moc code is included
    // at the end.
    void open(const QUrl& url) { urls.push_back(url); }

public:
    std::vector<QUrl> urls;
};

TEST(AutostartEntry, ExecValueQuotesThePathByTheDesktopEntryRules) {
    struct Case {
        QString program;
        QString exec;
    };
    // Two layers of escaping add up. Inside the quotes a special character gets a backslash, and
    // the desktop file's string format then doubles that backslash, so $ becomes two backslashes
    // and $, and one backslash becomes four. A percent sign is doubled because a single one starts
    // a field code. A relative path, an empty one or one with a line break gives an empty value.
    const Case cases[] = {
        {"/opt/velmora/Velmora", R"("/opt/velmora/Velmora")"},
        {"/opt/My Apps/Velmora", R"("/opt/My Apps/Velmora")"},
        {R"(/opt/a"b)", R"("/opt/a\\"b")"},
        {"/opt/$HOME/x", R"("/opt/\\$HOME/x")"},
        {"/opt/a`b", R"("/opt/a\\`b")"},
        {R"(/opt/back\slash)", R"("/opt/back\\\\slash")"},
        {"/opt/50%/x", R"("/opt/50%%/x")"},
        {"relative/Velmora", ""},
        {"", ""},
        {"/opt/a\nb", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.exec, AutostartEntry::execValue(c.program)) << c.program.toStdString();
}

TEST(AutostartEntry, OnlyPlainFileNamesNameAnEntry) {
    struct Case {
        QString name;
        bool valid;
    };
    // Letters, digits, dash, underscore and an inner dot pass. Separators, spaces, line breaks,
    // the two dot names and non-ASCII letters do not, which keeps the resulting path inside the
    // autostart folder.
    const Case cases[] = {
        {"VelmoraDesktop", true}, {"Velmora-2.0_x", true}, {"", false},    {".", false},    {"..", false},
        {"../evil", false},       {"a/b", false},          {"a b", false}, {"a\\b", false}, {"a\nb", false},
        {"名字", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.valid, AutostartEntry::isValidName(c.name)) << c.name.toStdString();
        // The path is empty exactly when the name is refused, so a caller may test the path alone.
        EXPECT_EQ(c.valid, !AutostartEntry::filePath(c.name).isEmpty()) << c.name.toStdString();
    }
    EXPECT_EQ(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/VelmoraDesktop.desktop",
        AutostartEntry::filePath("VelmoraDesktop"));
}

class NormalSettingTest : public SettingsFixture {
protected:
    SysParam sys() {
        SysParam p;
        config.ReadSysParam(p);
        return p;
    }
    // The entry is named after the product name in the client configuration, which is
    // VelmoraDesktop unless a test changes it.
    QString entry() const { return AutostartEntry::filePath("VelmoraDesktop"); }
    // Uses a new page each time. Its load() takes in the stored flag, and that is the value
    // against which the save can tell whether anything changed.
    void saveAutoRun(bool on) {
        NormalSettingImpl impl;
        impl.load();
        impl.setAutoRun(on);
        EXPECT_TRUE(impl.save());
    }
};

TEST_F(NormalSettingTest, AutostartEntryIsWrittenRemovedAndLeftAloneWhenUnchanged) {
    saveAutoRun(true);
    ASSERT_TRUE(QFileInfo::exists(entry()));
    const QString text = readText(entry());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nExec=" + AutostartEntry::execValue(QCoreApplication::applicationFilePath()) + "\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_EQ(1u, sys().AutoRun);

    // Unchanged: the entry is not touched (a removed one stays removed).
    QFile::remove(entry());
    // The decision rests on the stored flag, not on the file. The flag is already 1, so the save
    // sees no change and does not put the deleted file back.
    saveAutoRun(true);
    EXPECT_FALSE(QFileInfo::exists(entry()));
    EXPECT_EQ(1u, sys().AutoRun);

    // Off: the entry goes, also when it was already gone.
    ASSERT_TRUE(AutostartEntry::install("VelmoraDesktop", "/opt/velmora/Velmora"));
    // The step before left the flag on but no file, so an entry is installed by hand first to give
    // this save something to remove. Going from 1 to 0 is a change, so the file is dealt with this
    // time.
    saveAutoRun(false);
    EXPECT_FALSE(QFileInfo::exists(entry()));
    EXPECT_EQ(0u, sys().AutoRun);
}

// A product name that is no plain file name gives no entry, and the stored
// flag keeps saying so.
TEST_F(NormalSettingTest, AProductNameThatIsNoFileNameGivesNoAutostart) {
    OldClientConfig client;
    config.ReadClientConfig(client);
    client.ProductName = u"../evil";
    config.WriteClientConfig(client);
    // The helper also expects save() to return true, so an unusable name is not reported as a
    // failed save. It can be seen in the stored flag, which ends as 0 although the box was
    // switched on.
    saveAutoRun(true);
    EXPECT_EQ(0u, sys().AutoRun);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Joined without a check, "autostart/../evil.desktop" would land one folder higher, directly
    // in the configuration folder. This is the place where such a file would appear.
    EXPECT_FALSE(QFileInfo::exists(dir + "/evil.desktop"));
    EXPECT_TRUE(QDir(dir + "/autostart").entryList(QDir::Files).isEmpty());
}

TEST_F(NormalSettingTest, AutoLoginIsOfferedOnlyWithTheUserRightAndSetsSavePwd) {
    struct Case {
        int right;
        uint32_t autoLogin;
        uint32_t savePwd;
        bool enable;
        bool shown;
    };
    // Two rules are combined. Whether the box is enabled follows the user right alone, and whether
    // autoLogin() is true needs both stored flags, whatever the right is. So right 0 with 1 and 1
    // gives disabled but true, and right 1 with 1 and 0 gives enabled but false.
    const Case cases[] = {
        {0, 1, 1, false, true},  // stored on, nobody signed in: the page shows it disabled and clear
        {1, 1, 1, true, true},  {1, 1, 0, true, false}, {1, 0, 1, true, false}, {0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "right " << c.right << " auto " << c.autoLogin << " save " << c.savePwd);
        container.SetUserRight(c.right);
        LoginParam login;
        config.ReadLoginParam(login);
        login.AutoLogin = c.autoLogin;
        login.SavePwd = c.savePwd;
        config.WriteLoginParam(login);
        NormalSettingImpl impl;
        QSignalSpy enableSpy(&impl, &NormalSettingImpl::autoLoginEnableChanged);
        impl.load();
        EXPECT_EQ(c.enable, impl.autoLoginEnable());
        // One signal comes with each load, also when the box ends up disabled.
        EXPECT_EQ(1, enableSpy.count());
        EXPECT_EQ(c.shown, impl.autoLogin());
    }

    container.SetUserRight(1);
    LoginParam login;
    config.ReadLoginParam(login);
    login.AutoLogin = 0;
    login.SavePwd = 0;
    config.WriteLoginParam(login);
    NormalSettingImpl impl;
    impl.load();
    // Both flags start at 0 here. Switching auto-login on has to store the password flag too,
    // since a later load shows the box as set only when both are 1.
    impl.setAutoLogin(true);
    impl.save();
    config.ReadLoginParam(login);
    EXPECT_EQ(1u, login.AutoLogin);
    EXPECT_EQ(1u, login.SavePwd);
    // The same page is saved again, now with the box off. Just the auto-login flag goes back to 0.
    impl.setAutoLogin(false);
    impl.save();
    config.ReadLoginParam(login);
    EXPECT_EQ(0u, login.AutoLogin);
    EXPECT_EQ(1u, login.SavePwd) << "switching auto-login off keeps the saved password";
}

// The setters do not compare with the current value, so two calls with false give two signals.
// Code connected to them must cope with a signal that brings no change.
TEST_F(NormalSettingTest, SettersEmitAlsoForTheSameValue) {
    NormalSettingImpl impl;
    QSignalSpy run(&impl, &NormalSettingImpl::autoRunChanged);
    QSignalSpy login(&impl, &NormalSettingImpl::autoLoginChanged);
    impl.setAutoRun(false);
    impl.setAutoRun(false);
    impl.setAutoLogin(false);
    EXPECT_EQ(2, run.count());
    EXPECT_EQ(1, login.count());
    EXPECT_TRUE(impl.reset());
}

using MessageSettingTest = SettingsFixture;

TEST_F(MessageSettingTest, AnEmptyFolderLoadsAsTheDataFolderChatAndSaveTellsTheChatViewsOnce) {
    MsgNotifyParam param;
    config.ReadMsgNotifyParam(param);
    // The empty path is the case under test. The two flags are stored as 0 and 1, the opposite of
    // what is set and saved later, so that both must change in the end.
    param.ChatMsgSavePath.clear();
    param.ChatMsgHotShow = 0;
    param.SaveChatMsg = 1;
    config.WriteMsgNotifyParam(param);
    const QString chat = QDir::fromNativeSeparators(VelmoraApp::dataDirectory()) + "/Chat";
    // The folder is removed beforehand, so its presence after load() shows that loading creates
    // it.
    QDir(chat).removeRecursively();

    MessageSettingImpl impl;
    ASSERT_TRUE(impl.load());
    EXPECT_EQ(chat, impl.msgPath());
    EXPECT_TRUE(QFileInfo(chat).isDir());
    EXPECT_FALSE(chat.startsWith(QCoreApplication::applicationDirPath())) << "never the program's folder";
    EXPECT_FALSE(impl.showNewMsg());
    EXPECT_TRUE(impl.autoSaveMsg());

    // The spy starts after the load and stays connected through the setters. The single count
    // therefore covers three edits and one save: the chat views are told on saving, not while the
    // user is still editing.
    QSignalSpy changed(VLSignaler::getInstance(), &VLSignaler::sig_setting_messageChanged);
    impl.setShowNewMsg(true);
    impl.setAutoSaveMsg(false);
    impl.setMsgPath("/srv/chat logs");
    ASSERT_TRUE(impl.save());
    EXPECT_EQ(1, changed.count());
    config.ReadMsgNotifyParam(param);
    EXPECT_EQ(1u, param.ChatMsgHotShow);
    EXPECT_EQ(0u, param.SaveChatMsg);
    EXPECT_EQ(u"/srv/chat logs", param.ChatMsgSavePath);
}

// The page works with plain paths and the dialog with URLs. Going to a path turns %20 into a
// space, going back encodes it again, and an address that is no local file gives an empty path.
TEST_F(MessageSettingTest, FolderDialogAnswersAreLocalPaths) {
    MessageSettingImpl impl;
    EXPECT_EQ("/home/ann/My Chats", impl.localPath(QUrl("file:///home/ann/My%20Chats")));
    EXPECT_EQ("", impl.localPath(QUrl("https://example.test/x")));
    EXPECT_EQ(QUrl("file:///home/ann/My%20Chats"), impl.folderUrl("/home/ann/My Chats"));
}

class RecordSettingTest : public SettingsFixture {
protected:
    // RecordRect is put to 0 before each case, so the 1 found after saving must come from the
    // save.
    void store(uint32_t type, uint32_t quality, const std::u16string& path) {
        RecordParam p;
        config.ReadRecordParam(p);
        p.RecordType = type;
        p.RecordQuality = quality;
        p.RecordRect = 0;
        p.RecordPath = path;
        config.WriteRecordParam(p);
    }
    RecordParam stored() {
        RecordParam p;
        config.ReadRecordParam(p);
        return p;
    }
    // The user list is emptied and filled with one user whose id, 77, is then named as the local
    // one. The two ids have to match for the e-mail to be found as the local user's.
    void setLocalEmail(const std::u16string& email) {
        IUserManager* users = container.GetUserManager();
        users->Clear();
        RoomUserInfo me;
        me.UserID = 77;
        me.EMail = email;
        users->AddUser(me);
        users->SetLocalUserID(77);
    }
};

TEST_F(RecordSettingTest, StoredValuesLoadAndSaveByTheTable) {
    struct Case {
        uint32_t type;
        uint32_t quality;
        int loadedType;
        int loadedQuality;
    };
    // Types 2 and 3 are kept, and 7 and 0 load as 2. A quality below 6 is raised to 6, but 30
    // stays 30 although the page reports 15 as its maximum: the upper end is given out for the
    // control and not applied to a stored value.
    const Case cases[] = {{2, 6, 2, 6}, {3, 10, 3, 10}, {7, 3, 2, 6}, {0, 0, 2, 6}, {2, 30, 2, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " quality " << c.quality);
        store(c.type, c.quality, u"/srv/rec");
        RecordSettingImpl impl;
        ASSERT_TRUE(impl.load());
        EXPECT_EQ(c.loadedType, impl.recordType());
        EXPECT_EQ(c.loadedQuality, impl.recordQuality());
        EXPECT_EQ("/srv/rec", impl.recordPath());
        EXPECT_EQ(6, impl.recordQualityMin());
        EXPECT_EQ(15, impl.recordQualityMax());
        // Nothing was edited, yet the save writes the corrected values. A stored type 7 with
        // quality 3 is 2 and 6 afterwards.
        ASSERT_TRUE(impl.save());
        const RecordParam after = stored();
        EXPECT_EQ(static_cast<uint32_t>(c.loadedType), after.RecordType);
        EXPECT_EQ(static_cast<uint32_t>(c.loadedQuality), after.RecordQuality);
        EXPECT_EQ(1u, after.RecordRect) << "every save";
    }
}

// An empty path gets the user's folder only when the e-mail can be one
// folder name inside the application data folder.
TEST_F(RecordSettingTest, AnEmptyPathBecomesTheUsersRecordingFolder) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    struct Case {
        std::u16string email;
        QString path;
    };
    const Case cases[] = {
        {u"ann@example.test", base + "/ann@example.test/Recording"},
        {u"", ""},
        {u"../ann", ""},
        {u"a/b@example.test", ""},
        {u"a\\b@example.test", ""},
        {u"..", ""},
        {u"a\nb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.email).toStdString());
        setLocalEmail(c.email);
        // The path is emptied again for each case, because a successful save fills it and would
        // otherwise hide the result of the next one.
        store(2, 6, u"");
        RecordSettingImpl impl;
        impl.load();
        // Loading leaves the path empty. The folder is worked out when saving, so it shows in the
        // stored value and not on the page before that.
        EXPECT_TRUE(impl.recordPath().isEmpty());
        impl.save();
        EXPECT_EQ(c.path, QString::fromStdU16String(stored().RecordPath));
    }
}

TEST_F(RecordSettingTest, OpeningAFolderMakesItAndHandsTheDesktopALocalFileUrl) {
    UrlCatcher catcher;
    // While the handler is set, file URLs go to the catcher by the slot's name, and no file
    // manager is opened on the machine that runs the test.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    // The process id keeps test runs at the same time apart. The two further levels do not exist
    // yet, so opening has to create the whole chain, and the space in the name checks the
    // conversion to a URL and back.
    const QString folder =
        QDir::tempPath() + "/velmora rec " + QString::number(QCoreApplication::applicationPid()) + "/deeper/still";
    QDir(folder).removeRecursively();
    RecordSettingImpl impl;
    EXPECT_TRUE(impl.onOpenUrl(folder));
    // Taken off before the assertions that can leave the test early, as the catcher is a local
    // object and must not stay registered after its end.
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_EQ(1u, catcher.urls.size());
    EXPECT_EQ(QUrl::fromLocalFile(folder), catcher.urls[0]);
    EXPECT_EQ(folder, catcher.urls[0].toLocalFile());
    EXPECT_FALSE(impl.onOpenUrl(""));
    QDir(QDir::tempPath() + "/velmora rec " + QString::number(QCoreApplication::applicationPid())).removeRecursively();
}

using ShareSettingTest = SettingsFixture;

// The box says "share the program's windows"; the stored flag says "hide
// them", so it holds the inverse, and the screen-share host is told to show
// the program's windows when they are shared.
TEST_F(ShareSettingTest, TheBoxIsTheInverseOfTheStoredHideFlag) {
    struct Case {
        bool share;
        bool storedHide;
        int vnc;
    };
    for (const Case& c : {Case{true, false, 1}, Case{false, true, 0}}) {
        SCOPED_TRACE(c.share);
        // The list collects the calls to the screen-share host, so it is emptied for each case.
        // Comparing it with a one-element vector below also shows that a save makes exactly one
        // call.
        container.vnc.clear();
        ShareSettingImpl impl;
        impl.load();
        impl.setShareVlWin(c.share);
        ASSERT_TRUE(impl.save());
        EXPECT_EQ(c.storedHide, ConfigMgr::getInstance()->shareConfig()->hideVelmoraWin());
        // This flag is looked up in the settings kept under the organisation and application name,
        // not in the ini file that holds the meeting flags.
        QSettings native(QStringLiteral("Velmora"), QStringLiteral("VelmoraDesktop"));
        EXPECT_EQ(c.storedHide, native.value("ShareSetting/ShareScreenHideVelmoraWin").toBool());
        EXPECT_EQ(std::vector<int>{c.vnc}, container.vnc);
        // A second page starts from storage and must show the box as it was set. This catches an
        // inversion that is done in saving but not in loading.
        ShareSettingImpl again;
        again.load();
        EXPECT_EQ(c.share, again.shareVlWin());
    }
}

using MeetingSettingTest = SettingsFixture;

TEST_F(MeetingSettingTest, SaveStoresTheFlagsAndOutsideAMeetingSendsNothing) {
    MeetingSetting* setting = ConfigMgr::getInstance()->meetingSetting();
    // Starts from the opposite of what is saved later, so both flags have to change.
    setting->setAudioDefaultMute(false);
    setting->setAudioNeedGranted(true);
    MeetingSettingImpl impl;
    impl.load();
    EXPECT_FALSE(impl.joinMute());
    EXPECT_TRUE(impl.applyTalk());
    impl.setJoinMute(true);
    impl.setApplyTalk(false);
    // reset() leaves the stored flags alone, and it also leaves the edits on the page: the save()
    // that follows, with no further setter call, still stores true and false.
    EXPECT_TRUE(impl.reset());
    EXPECT_FALSE(setting->audioDefaultMute()) << "reset changes nothing";
    ASSERT_TRUE(impl.save());
    EXPECT_TRUE(setting->audioDefaultMute());
    EXPECT_FALSE(setting->audioNeedGranted());
    QSettings ini(ConfigMgr::getInstance()->iniPath(), QSettings::IniFormat);
    EXPECT_EQ("1", ini.value("Meeting/AudioDefaultMute").toString());
    EXPECT_EQ("0", ini.value("Meeting/AudioNeedGranted").toString());
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class NavigationTest : public SettingsFixture {};

TEST_F(NavigationTest, RowsFollowTheSignIn) {
    struct Case {
        qulonglong userId;
        QStringList keys;
    };
    // User id 0 stands for nobody signed in. A signed-in user gets one row more, the meeting page,
    // in second place and not at the end.
    const Case cases[] = {
        {0, {"Page_NormalSetting", "Page_VideoSetting", "Page_AudioSettingContainer", "Page_RecordSetting"}},
        {1001,
         {"Page_NormalSetting", "Page_MeetingSetting", "Page_VideoSetting", "Page_AudioSettingContainer",
          "Page_RecordSetting"}},
    };
    for (const Case& c : cases) {
        LoginUser user;
        user.setUserId(c.userId);
        // The user is set before the list is loaded, since the rows are chosen at that moment.
        LoginUserMgr::getInstance()->setLoginUser(user);
        SystemSettingImpl impl;
        SystemNavigationModel* model = impl.getModel();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_TRUE(impl.loadNavigationList());
        ASSERT_TRUE(impl.loadNavigationList()) << "rebuilt, not appended";
        QStringList keys;
        for (int i = 0; i < model->count(); ++i) keys << model->getPageKey(i);
        EXPECT_EQ(c.keys, keys);
        // Role 258 carries the text key and role 259 the text shown, while the page key is read
        // through getPageKey().
        EXPECT_EQ("VL10210", model->data(model->index(0), 258).toString());
        EXPECT_EQ(QString::fromUtf8("常用"), model->data(model->index(0), 259).toString());
        EXPECT_EQ(model->parent(), &impl);
    }
}

TEST_F(NavigationTest, OutOfRangeOperationsChangeNothing) {
    SystemNavigationModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(model.addModeInfo({"A", "VL1", "a"}));
    EXPECT_TRUE(model.addModeInfo({"B", "VL2", "b"}));
    // With two rows the valid indexes are 0 and 1. The values are one below, one past the end,
    // which is where a wrong comparison would slip, and one far outside.
    for (int index : {-1, 2, 100}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(model.delModeInfo(index));
        EXPECT_FALSE(model.updateModeInfo(index, {"X", "VLX", "x"}));
        EXPECT_EQ("", model.getPageKey(index));
        EXPECT_FALSE(model.data(model.index(0).sibling(index, 0), 257).isValid());
    }
    EXPECT_EQ(2, model.count());
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
    // The model serves roles 257 to 259, so 260 is the first one past them. The standard display
    // role gives nothing either.
    EXPECT_FALSE(model.data(model.index(0), 260).isValid());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.updateModeInfo(1, {"C", "VL3", "c"}));
    ASSERT_EQ(1, changed.count());
    // The third argument of dataChanged lists the roles that changed. All three are named, so a
    // view refreshes the whole row.
    EXPECT_EQ((QVector<int>{257, 258, 259}), changed.at(0).at(2).value<QVector<int>>());
    EXPECT_EQ("C", model.getPageKey(1));
    EXPECT_TRUE(model.delModeInfo(0));
    // Removing row 0 moves the updated row up, so the same key is now found at 0. Callers must not
    // hold on to a row number across a removal.
    EXPECT_EQ("C", model.getPageKey(0));
    model.clearModeInfo();
    EXPECT_EQ(0, model.count());

    QSignalSpy key(&model, &SystemNavigationModel::initPageKeyChanged);
    EXPECT_EQ("Page_NormalSetting", model.initPageKey());
    // Sets the value that is already there and still expects one signal, so asking for the page
    // that is already chosen is passed on as well.
    model.setInitPageKey("Page_NormalSetting");
    EXPECT_EQ(1, key.count());
}

TEST_F(NavigationTest, ManagerKeysAlwaysEmitAndTheShownFlagHasOneMeaning) {
    VlSystemSettingMgr* mgr = VlSystemSettingMgr::getInstance();
    ASSERT_NE(nullptr, mgr);
    EXPECT_EQ("Page_NormalSetting", mgr->initPageKey());
    EXPECT_EQ("PhoneCallContent", mgr->audioInitPageKey());
    QSignalSpy page(mgr, &VlSystemSettingMgr::initPageKeyChanged);
    QSignalSpy audio(mgr, &VlSystemSettingMgr::audioInitPageKeyChanged);
    // Both keys are set to their own current values. The signal acts as a request to go to a page,
    // so it has to come although nothing changed.
    mgr->setInitPageKey(mgr->initPageKey());
    mgr->setAudioInitPageKey(mgr->audioInitPageKey());
    EXPECT_EQ(1, page.count());
    EXPECT_EQ(1, audio.count());

    QSignalSpy shown(VLSignaler::getInstance(), &VLSignaler::sig_systemSettingShowed);
    mgr->setShowState(true);
    mgr->setShowState(false);
    // The spy keeps the arguments in order: the first call must have brought true and the second
    // false, with no further signal in between.
    ASSERT_EQ(2, shown.count());
    EXPECT_TRUE(shown.at(0).at(0).toBool()) << "true while shown";
    EXPECT_FALSE(shown.at(1).at(0).toBool());
}

TEST(PhoneCallModels, CountryDataEmitsOnlyOnAChangeAndModelsAnswerTheirRoles) {
    PhoneCallCountryModelData data;
    // Unlike the setters of the settings pages, these compare first: setting Deutschland twice
    // gives one signal.
    QSignalSpy name(&data, &PhoneCallCountryModelData::countryNameChanged);
    QSignalSpy code(&data, &PhoneCallCountryModelData::countryCodeChanged);
    data.setCountryName("Deutschland");
    data.setCountryName("Deutschland");
    data.setCountryCode("DE");
    EXPECT_EQ(1, name.count());
    EXPECT_EQ(1, code.count());
    // QObject itself cannot be copied, so this class brings its own copy constructor and
    // assignment, which take over the values.
    PhoneCallCountryModelData copy(data);
    EXPECT_EQ("DE", copy.countryCode());
    PhoneCallCountryModelData other;
    QSignalSpy otherName(&other, &PhoneCallCountryModelData::countryNameChanged);
    // Assignment to an existing object also announces the new name, once, so whatever is connected
    // to that object learns of it.
    other = data;
    EXPECT_EQ("Deutschland", other.countryName());
    EXPECT_EQ(1, otherName.count());

    PhoneCallCountryModel countries;
    QAbstractItemModelTester tester(&countries, QAbstractItemModelTester::FailureReportingMode::Fatal);
    countries.append(data);
    EXPECT_EQ("DE", countries.data(countries.index(0), 257).toString());
    EXPECT_EQ("Deutschland", countries.data(countries.index(0), 258).toString());
    // Roles 257 and 258 are the code and the name here, and 259 is unknown to this model. The
    // number model below has 257 alone, so 258, valid here, gives nothing there.
    EXPECT_FALSE(countries.data(countries.index(0), 259).isValid());
    // Views reach a role by its name, so these names are part of the interface and have to stay
    // matched to the role numbers.
    EXPECT_EQ(QByteArray("countryName"), countries.roleNames().value(258));
    countries.clear();
    EXPECT_EQ(0, countries.rowCount());

    PhoneCallPhoneNumModel numbers;
    QAbstractItemModelTester numberTester(&numbers, QAbstractItemModelTester::FailureReportingMode::Fatal);
    numbers.append("+49 30 1");
    EXPECT_EQ("+49 30 1", numbers.data(numbers.index(0), 257).toString());
    EXPECT_FALSE(numbers.data(numbers.index(0), 258).isValid());
    EXPECT_EQ(QByteArray("phoneNum"), numbers.roleNames().value(257));
}

}  // namespace

#include "settingobjects_test.moc"
