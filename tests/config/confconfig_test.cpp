/*
 * Exercises CConfConfig through its record calls: a Read fills a caller's struct, a Write takes
 * one back, and the checks look at what a later Read gives. The first tests work in memory on a
 * configuration that was never loaded, so they see the defaults, the limits applied on reading and
 * the login address link. The round-trip tests write through one configuration, drop it, and load
 * a second from the same registry or config.xml. The last group stays with the registry, and
 * several of its tests open the section keys themselves, between two loads, to inspect stored
 * values or plant unusual ones.
 */
#include "config/confconfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "config/xmlpersist.h"
#include "configtestenv.h"
#include "recordfields.h"

namespace {

using configtest::ConfigTest;
using configtest::Same;
using namespace platform;

// ---- Defaults ---------------------------------------------------------------

TEST_F(ConfigTest, FreshConfigurationHoldsTheDefaults) {
    // LoadConfig is not called, so the values below come from the constructor and not from a
    // store.
    CConfConfig config;
    VideoParam video;
    config.ReadVideoParam(video, 0);
    EXPECT_EQ(video.Bitrate, 359700u);
    EXPECT_EQ(video.KeyFrameInterval, 30u);
    EXPECT_EQ(video.FrameRate, 15u);
    // The six entries are numbered 0 to 5, and each starts out bound to the device of its own
    // number: entry 4 has VideoCapture 4 and DevIndex 4. The index is an unsigned byte because the
    // Read methods are also called with values such as 200 further down.
    for (uint8_t i = 0; i < 6; ++i) {
        config.ReadVideoParam(video, i);
        EXPECT_EQ(video.VideoCapture, i);
        CameraParam camera;
        ASSERT_EQ(config.ReadCameraParam(camera, i), 1);
        EXPECT_EQ(camera.DevIndex, i);
        EXPECT_EQ(camera.BaudRate, 9600u);
        EXPECT_EQ(camera.AddrCode, 1u);
    }
    // The web service tries a request that never left twice more.
    LoginParam webLogin;
    config.ReadLoginParam(webLogin);
    EXPECT_EQ(2u, webLogin.WebServiceRetryCount);
    EXPECT_TRUE(webLogin.WebServiceCaFile.empty());
    // The IM login's digest stands for the password: TLS unless set otherwise.
    EXPECT_EQ(1u, webLogin.ImUseTls);

    // GetDefaultVideoParam resets the encoding settings but must leave the caller's device choice
    // alone. VideoCapture 4 and VideoInput 7 are set first and have to survive the call, so a
    // reset to defaults does not switch cameras.
    VideoParam other;
    other.VideoCapture = 4;
    other.VideoInput = 7;
    config.GetDefaultVideoParam(other);
    EXPECT_EQ(other.VideoCapture, 4u);
    EXPECT_EQ(other.VideoInput, 7u);

    RecordParam record;
    config.ReadRecordParam(record);
    // The path is compared in UTF-16, as the record holds it, and the folder must really exist
    // once the record has been read, not just be named.
    const std::string recordPath = QDir::homePath().toStdString() + "/Documents/Velmora/Record";
    EXPECT_EQ(record.RecordPath, configtest::U16(recordPath));
    EXPECT_TRUE(std::filesystem::is_directory(recordPath));
    EXPECT_EQ(record.RecordType, 2u);
    EXPECT_EQ(record.MaxFileSize, 500u);
    MsgNotifyParam notify;
    config.ReadMsgNotifyParam(notify);
    EXPECT_TRUE(std::filesystem::is_directory(QDir::homePath().toStdString() + "/Documents/Velmora/Chat"));
    EXPECT_EQ(notify.MsgFlashWnd, 1u);

    HotKeyDef keys;
    config.ReadHotKeyDefParam(keys);
    EXPECT_EQ(keys.Enable, 0u);
    EXPECT_EQ(keys.Quit, 0x1B0000u);
    EXPECT_EQ(keys.MicMute, 0x760000u);

    NetworkParam net;
    config.ReadNetParam(net);
    // Building the string with an explicit length compares the whole array, zeros included. This
    // checks both that ProxyAddr is 32 bytes long and that no stray bytes follow the first zero,
    // which an ordinary C string comparison would not notice.
    EXPECT_EQ(std::string(net.ProxyAddr, sizeof(net.ProxyAddr)), std::string(32, '\0'));
    EXPECT_EQ(net.ServerPort, 1089u);
    EXPECT_EQ(net.ProxyType, 0x4003u);
    EXPECT_EQ(net.ProxyPort, 1080);
    EXPECT_EQ(net.MTU, 1024u);

    AudioParam audio;
    config.ReadAudioParam(audio);
    EXPECT_EQ(audio.AudioInput, 4099u);
    EXPECT_EQ(audio.CaptureVolume, 100u);
    EXPECT_EQ(audio.PlayerVolume, 80u);
    EXPECT_EQ(audio.AudioEncoder, 6u);

    OldClientConfig client;
    config.ReadClientConfig(client);
    EXPECT_EQ(client.Version, u"03.08.03.05");
    EXPECT_EQ(client.ProductID, u"KVS001");
    EXPECT_EQ(client.FrontSrvAppID, 20);
    EXPECT_EQ(client.RoomAppID, 11);
    EXPECT_EQ(client.Reserved, 1);
    EXPECT_EQ(config.IsHardwareClient(), 0);

    LoginParam login;
    config.ReadLoginParam(login);
    EXPECT_EQ(login.UserLoginType, 1);
    EXPECT_EQ(login.IsNeedMD5Encode, 1u);
    EXPECT_EQ(login.AccountType, 1);
    AddMeetingParam meeting;
    config.ReadAddMeetingParam(meeting);
    EXPECT_EQ(meeting.Value1, u"0");
    UIConfig ui;
    config.ReadUIConfig(ui);
    EXPECT_EQ(ui.StartPage, 3u);
    EXPECT_EQ(ui.ShowAVTestWizard, 1u);
}

// ---- Video and camera entries -------------------------------------------------

TEST_F(ConfigTest, VideoEntriesFollowTheMultiChannelAllowance) {
    CConfConfig config;
    VideoParam video;
    // Reading with an index past the end falls back to the last entry: 9 gives entry 5, recognised
    // by its VideoCapture. Writing is stricter, as the refused write to index 6 below shows.
    config.ReadVideoParam(video, 9);
    EXPECT_EQ(video.VideoCapture, 5u);

    VideoParam wide;
    // Start from defaults so that only the size differs. The width of 1280 is above the client's
    // limit and the height of 400 is not, which shows that the two are limited separately.
    config.GetDefaultVideoParam(wide);
    wide.VideoWidth = 1280;
    wide.VideoHeight = 400;
    ASSERT_EQ(config.WriteVideoParam(wide, 3), 1);
    config.ReadVideoParam(video, 3);
    EXPECT_EQ(video.VideoWidth, 720u);  // narrowed to the client's maximum
    EXPECT_EQ(video.VideoHeight, 400u);
    EXPECT_EQ(video.VideoCapture, 3u);
    OldClientConfig client;
    config.ReadClientConfig(client);
    // Raising the limit to 1920 and reading again, without another write, tells whether the limit
    // was applied on reading or on storing. The result is 1280, so WriteVideoParam kept the full
    // width and ReadVideoParam narrowed only the copy it handed out.
    client.MaxVideoWidth = 1920;
    config.WriteClientConfig(client);
    config.ReadVideoParam(video, 3);
    EXPECT_EQ(video.VideoWidth, 1280u);  // the stored entry kept its value
    EXPECT_EQ(config.WriteVideoParam(wide, 6), 0);

    // With multi-channel support off, the index no longer selects an entry: reads and writes both
    // go to entry 0. An index such as 200 is then acceptable for video.
    client.SupportMultiVideoChannel = 0;
    config.WriteClientConfig(client);
    VideoParam first;
    first.FrameRate = 5;
    // A capture device of 9 matches none of the entry numbers, so finding it in the reads below
    // proves that the stored device is returned and not one derived from the index.
    first.VideoCapture = 9;
    ASSERT_EQ(config.WriteVideoParam(first, 4), 1);  // lands in entry 0
    for (uint8_t i : {0, 2, 5, 200}) {
        config.ReadVideoParam(video, i);
        EXPECT_EQ(video.FrameRate, 5u);
        EXPECT_EQ(video.VideoCapture, 9u);
    }

    // Camera entries check the index even while multi-channel is off: 6 is refused for reading and
    // writing. Indexes 3 and 5 are within range and both lead to entry 0, so what is written at 3
    // is read back at 5.
    CameraParam camera;
    EXPECT_EQ(config.ReadCameraParam(camera, 6), 0);
    EXPECT_EQ(config.WriteCameraParam(camera, 6), 0);
    camera.DevIndex = 42;
    camera.BaudRate = 4800;
    ASSERT_EQ(config.WriteCameraParam(camera, 3), 1);  // entry 0 without multi-channel
    ASSERT_EQ(config.ReadCameraParam(camera, 5), 1);
    EXPECT_EQ(camera.DevIndex, 42u);
    EXPECT_EQ(camera.BaudRate, 4800u);
}

// AdjustByRoomConfig combines the room's settings with the client's current ones: a switch stays
// on only if both allow it, and a number becomes the smaller of the two. The result is written
// into the client record itself, which is why it is read back with ReadClientConfig.
TEST_F(ConfigTest, RoomCanOnlyNarrowTheClient) {
    CConfConfig config;
    OldClientConfig client;
    config.ReadClientConfig(client);
    // Switched off on the client while the room below allows it, so a plain copy of the room's
    // value would turn it on again and fail the check.
    client.EnableWB = 0;
    config.WriteClientConfig(client);

    RoomConfig room;
    room.EnableWB = 1;
    room.EnableWeb = 1;
    room.EnableApp = 0;
    room.EnableMedia = 1;
    room.EnableChat = 1;
    room.EnableFile = 1;
    room.EnableVote = 1;
    room.EnableAudio = 1;
    room.EnableVideo = 1;
    room.EnableMultiVideo = 1;
    room.EnableDualDisp = 0;
    room.EnableAVMix = 1;
    room.WndMode = 0;
    room.AudioBrdCount = 16;
    // Some room numbers are above the client's and some below, to test both directions: 500
    // against 300 leaves 300, while 16 for AudioBrdCount becomes the new value. In the same way
    // the bitrate of 1000 ends at 512 and MediaBitrate drops to 128.
    room.VideoBrdCount = 500;
    room.VideoRcvCountChair = 16;
    room.VideoRcvCountAttender = -1;  // as unsigned, larger than any client value
    room.VideoWidth = 1920;
    room.VideoHeight = 480;
    room.VideoBitrate = 1000;
    room.VideoFrameRate = 15;
    room.MediaBitrate = 128;
    config.AdjustByRoomConfig(room);
    // Several fields have different names on the two sides: the room's EnableApp of 0 appears as
    // the client's EnableVNC, and EnableDualDisp as SupportDualMode.
    config.ReadClientConfig(client);
    EXPECT_EQ(client.EnableWB, 0);
    EXPECT_EQ(client.EnableWEB, 1);
    EXPECT_EQ(client.EnableVNC, 0);
    EXPECT_EQ(client.SupportDualMode, 0);
    EXPECT_EQ(client.SupportMultiVideoChannel, 1);
    EXPECT_EQ(client.InitWndMode, 1);  // WndMode 0 leaves it
    EXPECT_EQ(client.AudioBrdCount, 16u);
    EXPECT_EQ(client.VideoBrdCount, 300u);
    EXPECT_EQ(client.VideoRcvCountAttender, 300u);
    EXPECT_EQ(client.MaxVideoWidth, 720u);
    EXPECT_EQ(client.MaxVideoHeight, 480u);
    EXPECT_EQ(client.MaxVideoBitrate, 512u);
    EXPECT_EQ(client.MaxFrameRate, 15u);
    EXPECT_EQ(client.MaxMediaBitrate, 128u);

    // A second adjustment starts from the already narrowed client record. The room now offers 60
    // frames, but the 15 left by the first call stands, so limits from successive rooms add up. A
    // non-zero WndMode is not a limit: it replaces both WndMode and InitWndMode.
    room.WndMode = 2;
    room.VideoFrameRate = 60;
    config.AdjustByRoomConfig(room);
    config.ReadClientConfig(client);
    EXPECT_EQ(client.WndMode, 2);
    EXPECT_EQ(client.InitWndMode, 2);
    EXPECT_EQ(client.MaxFrameRate, 15u);
}

// ---- Server address link ------------------------------------------------------

TEST_F(ConfigTest, ServerAddressLink) {
    // Names ending in ".bad" do not resolve; other names map to fixed addresses.
    auto resolver = [](const std::string& host, std::string& dotted) {
        // The length test has to come first. For a host shorter than four characters, size() - 4
        // would wrap round to a huge position and compare would throw std::out_of_range.
        if (host.size() >= 4 && host.compare(host.size() - 4, 4, ".bad") == 0) return false;
        // One name maps to a different address, to show that the link carries the resolver's
        // answer and not the name. Other hosts, dotted addresses among them, come back as they
        // were.
        dotted = host == "front.example" ? "192.0.2.7" : host;
        return true;
    };
    // One row of the table. setServerAddr picks lastServer over the servers list, and setPort
    // decides whether port replaces the default 1089. A result of 0 goes with a login record that
    // must not have been touched.
    struct Case {
        const char* what;
        std::vector<std::string> servers;
        uint32_t setServerAddr;
        std::u16string lastServer;
        uint32_t setPort;
        uint32_t port;
        int result;
        std::string link;  // "unchanged" when the record must stay as it was
    };
    // The first row gives port 2000 with setPort 0, so the link still says 1089. A link made from
    // the list ends each entry with a semicolon, while a single chosen server has none. In the
    // last row 70000 exceeds 65535, the largest TCP port, and the call fails.
    const std::vector<Case> cases = {
        {"default list", {"10.0.0.1", "10.0.0.2"}, 0, u"", 0, 2000, 1, "TCP:10.0.0.1:1089;TCP:10.0.0.2:1089;"},
        {"chosen server with its port", {}, 1, u"10.1.1.1", 1, 2000, 1, "TCP:10.1.1.1:2000"},
        {"chosen name is resolved", {}, 1, u"front.example", 0, 0, 1, "TCP:192.0.2.7:1089"},
        {"chosen name that does not resolve", {}, 1, u"front.bad", 0, 0, 0, "unchanged"},
        {"unresolved list entries are left out", {"a.bad", "10.0.0.3"}, 0, u"", 0, 0, 1, "TCP:10.0.0.3:1089;"},
        {"no list entry resolves", {"a.bad", "b.bad"}, 0, u"", 0, 0, 0, "unchanged"},
        {"empty list", {}, 0, u"", 0, 0, 0, "unchanged"},
        {"chosen flag without an address", {"10.0.0.1"}, 1, u"", 0, 0, 0, "unchanged"},
        {"port out of range", {}, 1, u"10.1.1.1", 1, 70000, 0, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CConfConfig config;
        config.SetHostResolver(resolver);
        OldClientConfig client;
        config.ReadClientConfig(client);
        client.DefaultServerList = c.servers;
        config.WriteClientConfig(client);
        LoginParam login;
        login.SetServerAddr = c.setServerAddr;
        login.LastServerAddr = c.lastServer;
        // A recognisable earlier link. On failure it must still be there, which tells an untouched
        // record from one that was cleared.
        login.ServerAddrLink = "before";
        NetworkParam net;
        config.GetDefaultNetParam(net);
        net.SetServerPort = c.setPort;
        net.ServerPort = c.port;
        // Setting up the configuration may log as well; clearing here leaves only the messages of
        // MakeLoginAddrLink for the check below.
        ClearLog();
        EXPECT_EQ(config.MakeLoginAddrLink(login, net), c.result);
        EXPECT_EQ(login.ServerAddrLink, c.link == "unchanged" ? "before" : c.link);
        // An error message is required when the user's own choice fails, as with the unresolved
        // name and the port of 70000. Rows that fail for lack of a list or of an address are not
        // held to it.
        if (c.result == 0 && !c.lastServer.empty() && c.setServerAddr) {
            EXPECT_TRUE(Logged(ConfigTraceLevel::Error, "")) << AllLog();
        }
    }
}

// The link may hold at most 1023 characters. One entry is "TCP:" (4), the address (13), ":1089"
// (5) and the semicolon, 23 in all, so 100 servers would need 2300. At most 44 entries, 1012
// characters, fit, and the list has to be cut between entries, never inside one.
TEST_F(ConfigTest, ServerAddressLinkStaysWithinItsLength) {
    CConfConfig config;
    config.SetHostResolver([](const std::string& host, std::string& dotted) {
        dotted = host;
        return true;
    });
    OldClientConfig client;
    config.ReadClientConfig(client);
    client.DefaultServerList.assign(100, "203.0.113.255");  // 23 characters per entry
    config.WriteClientConfig(client);
    LoginParam login;
    NetworkParam net;
    config.GetDefaultNetParam(net);
    ASSERT_EQ(config.MakeLoginAddrLink(login, net), 1);
    EXPECT_LE(login.ServerAddrLink.size(), 1023u);
    EXPECT_EQ(login.ServerAddrLink.size() % 23, 0u);  // whole entries only
    EXPECT_EQ(login.ServerAddrLink.back(), ';');
}

// No resolver is set here, so the address goes through the class's own handling. A dotted address
// must come out unchanged.
TEST_F(ConfigTest, NumericAddressNeedsNoLookup) {
    CConfConfig config;
    LoginParam login;
    login.SetServerAddr = 1;
    login.LastServerAddr = u"127.0.0.1";
    NetworkParam net;
    config.GetDefaultNetParam(net);
    ASSERT_EQ(config.MakeLoginAddrLink(login, net), 1);
    EXPECT_EQ(login.ServerAddrLink, "TCP:127.0.0.1:1089");
}

// ---- Round trips of every record through both stores --------------------------

class RoundTripTest : public ConfigTest, public ::testing::WithParamInterface<bool> {
protected:
    // A configuration on the registry, or on a config.xml of this test.
    std::unique_ptr<CConfConfig> Open() {
        // Folder and store are set before LoadConfig because loading reads from them. Without
        // SetSettingsStore the configuration uses the registry. Each call makes a new
        // configuration on the same location, so a second call sees what the first one stored.
        auto config = std::make_unique<CConfConfig>();
        config->SetDataFileFolder(DataFolder());
        if (GetParam()) {
            // The configuration receives a plain pointer, so the fixture keeps the store. A new
            // CXmlPersist is made for each call, which makes a later load start from the file and
            // not from an object that still remembers the values.
            m_xml.push_back(std::make_unique<CXmlPersist>(configtest::U16((m_root / "config.xml").string())));
            config->SetSettingsStore(m_xml.back().get());
        }
        config->LoadConfig(nullptr);
        return config;
    }

    // Owns the XML stores until the fixture is destroyed. That is after the test body, and so
    // after the configurations returned by Open and held there, which point into this list.
    std::vector<std::unique_ptr<CXmlPersist>> m_xml;
};

// Hides the record type behind std::function so that differing records fit in one vector. The
// check is handed back through a parameter because it has to run later, on another configuration.
struct RecordCase {
    const char* name;
    // Writes a record with every field changed; returns what a later load must give.
    std::function<void(IConfConfig& writer, IConfConfig& defaults, std::function<void(IConfConfig&)>& check)> run;
};

// Builds a RecordCase from four callables: read and write reach the record, change alters its
// fields, and expect corrects the expected copy for fields that do not come back from a store.
template <class T, class Read, class Write, class Change, class Expect>
RecordCase Case(const char* name, Read read, Write write, Change change, Expect expect) {
    return {name, [=](IConfConfig& writer, IConfConfig& defaults, std::function<void(IConfConfig&)>& check) {
                T record;
                // Reading first means that a field the change function leaves alone is written
                // back with its current value instead of whatever a bare struct holds.
                read(writer, record);
                change(record);
                write(writer, record);
                T expected = record;
                T fresh;
                // The defaults come from a configuration that was never loaded. The expect
                // function copies from here the fields that a load should find at their defaults.
                read(defaults, fresh);
                expect(expected, fresh);
                // Captures by value, since record, expected and the writer are gone by the time
                // the test calls this on the loaded configuration.
                check = [=](IConfConfig& loaded) {
                    T got;
                    read(loaded, got);
                    EXPECT_TRUE(Same(got, expected));
                };
            }};
}

// Gives each field its own value: first, first + step, ...
void Number(std::initializer_list<uint32_t*> fields, uint32_t first, uint32_t step = 1) {
    // Distinct values expose a mix-up: if two fields were stored under each other's name, equal
    // values would hide it.
    for (uint32_t* f : fields) {
        *f = first;
        first += step;
    }
}

// Expands to two lambdas with a comma between them, filling both the read and the write argument
// of Case. It fits methods that take just the record; the video and camera cases need an index and
// spell their lambdas out.
#define RW(Type, Read, Write) \
    [](IConfConfig& c, Type& r) { c.Read(r); }, [](IConfConfig& c, const Type& r) { c.Write(r); }

std::vector<RecordCase> AllRecords() {
    // Passed as the expect function for records that must come back complete: it leaves the
    // expected copy as written. Generic parameters let it serve different record types.
    const auto noMemoryOnly = [](auto&, const auto&) {};
    return {
        Case<SysParam>(
            "System", RW(SysParam, ReadSysParam, WriteSysParam),
            [](SysParam& p) {
                p.Language = 2;
                p.NotifyP2PSW = 0;
                p.UpgradeSilentVersion = "3.9.1";
                p.AutoRun = 1;
                p.ShowDept = 1;
            },
            noMemoryOnly),
        Case<LoginParam>(
            "Login", RW(LoginParam, ReadLoginParam, WriteLoginParam),
            [](LoginParam& p) {
                // The value has to be 1 here. Without a default server list a load turns 0 into 1,
                // as EmptyServerListForcesTheChosenServerAfterLoad checks, so 0 would not come
                // back.
                p.SetServerAddr = 1;
                p.ServerAddr = {u"a.example", u"b.example", u"10.0.0.9"};
                p.LastServerAddr = u"b.example";
                p.UserName = {u"ann", u"bob"};
                p.LastUserName = u"bob";
                p.UserPwd = "s3cret!";
                // Needed for UserPwd to return: without this consent the password is not stored
                // and would be read back empty.
                p.SavePwd = 1;
                p.RoomPassword = "room";
                p.UnRegister = 1;
                p.UserLoginType = 4;
                p.ServerAddrLink = "TCP:1.2.3.4:5";
                p.LoginRoomID = 123456;
                p.AutoLogin = 1;
                p.IsNeedMD5Encode = 0;
                p.ExtValue = 9;
                p.ExtText = "ext";
                p.AccountKeyCode = u"key";
                p.AccountDisplayName = u"Bob B.";
                // A letter outside ASCII shows that text survives the conversions of both stores.
                // The microphone name in the audio case does the same.
                p.NickName = {u"B\u00F6b"};
                p.WebServiceAddr = u"https://ws.example/";
                p.AccountType = 2;
                p.R7ServiceAddr = u"r7.example";
                p.ImServiceAddr = u"im.example";
                p.HttpApiRootUrl = "https://api.example/";
                p.LocalRootUrl = "http://127.0.0.1:1/";
                p.ImUseTls = 0;
                p.ImCaFile = "/etc/velmora/im-ca.pem";
                p.WebServiceRetryCount = 0;
                p.WebServiceCaFile = "/etc/velmora/ws-ca.pem";
            },
            [](LoginParam& e, const LoginParam& d) {
                // These seven fields are changed above but come back with their defaults, so they
                // last only as long as the configuration object. A field that starts to be stored
                // has to leave this list, or the comparison fails.
                e.RoomPassword = d.RoomPassword;
                e.UserLoginType = d.UserLoginType;
                e.ServerAddrLink = d.ServerAddrLink;
                e.ExtValue = d.ExtValue;
                e.ExtText = d.ExtText;
                e.AccountKeyCode = d.AccountKeyCode;
                e.AccountDisplayName = d.AccountDisplayName;
            }),
        Case<NetworkParam>(
            "Network", RW(NetworkParam, ReadNetParam, WriteNetParam),
            [](NetworkParam& p) {
                p.SetServerPort = 1;
                p.ServerPort = 2001;
                p.UseProxy = 1;
                p.ProxyType = 2;
                // The proxy fields are fixed char arrays, so the text is copied in and must fit
                // with its closing zero. ProxyAddr has 32 bytes, and this name takes 14.
                std::strcpy(p.ProxyAddr, "proxy.example");
                p.ProxyPort = 3128;
                std::strcpy(p.ProxyUserName, "puser");
                std::strcpy(p.ProxyUserPassword, "ppass");
                p.ExtText = "carried";
                p.QOS = 1;
                p.PreferLoginIP = 0;
                p.ReusePort = 0;
                p.MTU = 1400;
            },
            [](NetworkParam& e, const NetworkParam& d) { e.ExtText = d.ExtText; }),
        Case<AVParam>(
            "AVSetting", RW(AVParam, ReadAVParam, WriteAVParam),
            [](AVParam& p) {
                p.VideoPollTime = 30;
                p.VideoDispMode = 1;
                p.OpenScreenDevice = 1;
                p.VNCShareStopVideoBrd = 1;
                p.MediaShareStopVideoBrd = 0;
                p.ShowAllVideoInfo = 1;
                p.LastAudioCapDevCount = 2;
                p.LastAudioPlayDevCount = 3;
                p.PhotoSavePath = u"/srv/photo";
                // Changed like the others, yet expected at its default after the load, whereas
                // PhotoSavePath comes back as written.
                p.TestSoundAudioPath = u"/srv/test.wav";
                p.DefaultVideoCapIndex = 1;
            },
            [](AVParam& e, const AVParam& d) { e.TestSoundAudioPath = d.TestSoundAudioPath; }),
        Case<AudioParam>(
            "Audio", RW(AudioParam, ReadAudioParam, WriteAudioParam),
            [](AudioParam& p) {
                p.AudioCapture = 1;
                p.AudioPlayer = 2;
                p.AudioInput = 3;
                p.CaptureVolume = 40;
                p.PlayerVolume = 50;
                p.CapVolumeAutoAdjust = 1;
                p.AudioEncoder = 7;
                p.AEC = 0;
                p.ANS = 0;
                p.FEC = 0;
                p.AGC = 1;
                p.VAD = 0;
                p.AutoAdjust = 0;
                p.AudioEngine = 2;
                p.LastCapDevName = u"Mic \u00E9";
                p.LastPlayDevName = u"Speaker";
            },
            [](AudioParam& e, const AudioParam& d) {
                e.AutoAdjust = d.AutoAdjust;  // stored, never loaded
                // Also expected at its default after a load, although it was changed before the
                // write.
                e.AudioEngine = d.AudioEngine;
            }),
        Case<FileParam>(
            "File", RW(FileParam, ReadFileParam, WriteFileParam),
            [](FileParam& p) {
                // Only the download path is expected back. The fixed folder is worked out anew, so
                // the value set on the next line must not reappear.
                p.DownloadPath = u"/srv/recv";
                p.FileFixedFolder = u"/srv/fixed";
            },
            [](FileParam& e, const FileParam&) {
                // Never stored: the removable drive, or the home folder.
                e.FileFixedFolder = configtest::U16(QDir::homePath().toStdString() + "/");
            }),
        Case<RecordParam>(
            "Record", RW(RecordParam, ReadRecordParam, WriteRecordParam),
            [](RecordParam& p) {
                // Numbers the fields from 11 to 26. A switch such as RecordAudio, the tenth,
                // therefore holds 20 and must come back as 20, which shows that the store keeps
                // the number and does not reduce it to 0 or 1.
                Number({&p.RecordType, &p.RecordQuality, &p.RecordProfile, &p.RecordRect, &p.RecordLeft, &p.RecordTop,
                        &p.RecordWidth, &p.RecordHeight, &p.ClipUponWnd, &p.RecordAudio, &p.RecordVideo, &p.RecordChat,
                        &p.RecordWB, &p.RecordWE, &p.RecordVNC, &p.MaxFileSize},
                       11);
                p.RecordPath = u"/srv/rec";
            },
            noMemoryOnly),
        Case<CaptionParam>(
            "SubTitles", RW(CaptionParam, ReadCaptionParam, WriteCaptionParam),
            [](CaptionParam& p) {
                p.ScrollSpeed = 50;
                p.Color = 0x00FF00;
                p.RollCount = 1;
                p.Duration = 9;
                // The empty caption in the middle must keep its place. If loading stopped at it or
                // skipped it, "three" would be lost or move up.
                p.SubTitles = {u"one", u"", u"three"};
            },
            noMemoryOnly),
        Case<LocalRecordParam>(
            "LocalRecord", RW(LocalRecordParam, ReadLocalRecordParam, WriteLocalRecordParam),
            [](LocalRecordParam& p) {
                p.Enable = 1;
                p.RecordAudio = 0;
                p.RecordVideo = 0;
                p.RecordPath = u"/srv/local";
                p.SaveDays = 30;
                p.MaxFileSize = 100;
            },
            noMemoryOnly),
        Case<MediaShareParam>(
            "MediaShare", RW(MediaShareParam, ReadMediaShareParam, WriteMediaShareParam),
            [](MediaShareParam& p) {
                // Values run from 21 for AudioCodec to 30 for ShowPlayList, the tenth field.
                Number({&p.AudioCodec, &p.AudioFEC, &p.VideoCodec, &p.VideoFrameRate, &p.VideoBitrate, &p.ShareAudio,
                        &p.ShareVideo, &p.UseRawVideoSize, &p.AutoAdjust, &p.ShowPlayList},
                       21);
                p.PlayList = {u"/m/a.mp4", u"/m/b.mp4", u"/m/c.mp4"};
            },
            noMemoryOnly),
        Case<MsgNotifyParam>(
            "MsgNotify", RW(MsgNotifyParam, ReadMsgNotifyParam, WriteMsgNotifyParam),
            [](MsgNotifyParam& p) {
                p.MsgFlashWnd = 0;
                p.MsgAudioNotify = 1;
                p.MsgPopupWindow = 1;
                p.ChatMsgHotShow = 0;
                p.MsgAudioPath = u"/s/n.wav";
                p.KnockWndNotify = 0;
                p.KnockAudioNotify = 0;
                p.KnockAudioPath = u"/s/k.wav";
                p.ShowUserTips = 1;
                p.SaveChatMsg = 1;
                p.ChatMsgSavePath = u"/s/chat";
            },
            noMemoryOnly),
        Case<VideoOSDParam>(
            "OSD", RW(VideoOSDParam, ReadOSDParam, WriteOSDParam),
            [](VideoOSDParam& p) {
                p.DateTimePos = 1;
                p.DateTimeSize = 3;
                p.DateTimeColor = 0x123456;
                p.UserNamePos = 2;
                p.UserNameSize = 4;
                p.UserNameColor = 0x654321;
            },
            noMemoryOnly),
        Case<DocShareParam>(
            "DocShare", RW(DocShareParam, ReadDocShareParam, WriteDocShareParam),
            [](DocShareParam& p) {
                p.OutType = 1;
                p.SaveNotify = 0;
                p.SaveInServer = 1;
            },
            noMemoryOnly),
        Case<HotKeyDef>(
            "HotKey", RW(HotKeyDef, ReadHotKeyDefParam, WriteHotKeyDefParam),
            [](HotKeyDef& p) {
                // The step of 0x10000 changes only the upper half of the number, so MicMute gets
                // 0x410000 and Quit, the tenth, 0x4A0000. The low 16 bits stay zero, as in the
                // defaults checked at the top.
                Number({&p.MicMute, &p.SoundMute, &p.FullScreen, &p.CycleVideoLayout, &p.IncVolume, &p.DecVolume,
                        &p.Speak, &p.DataControl, &p.Record, &p.Quit},
                       0x410000, 0x10000);
                p.Enable = 1;
            },
            noMemoryOnly),
        Case<UIConfig>(
            "UI", RW(UIConfig, ReadUIConfig, WriteUIConfig),
            [](UIConfig& p) {
                p.StartPage = 1;
                p.ShowAVTestWizard = 0;
            },
            noMemoryOnly),
        Case<VideoParam>(
            "Video2", [](IConfConfig& c, VideoParam& r) { c.ReadVideoParam(r, 2); },
            [](IConfConfig& c, const VideoParam& r) { c.WriteVideoParam(r, 2); },
            [](VideoParam& p) {
                // Values run from 101 to 115. VideoWidth gets 107, below the 720 that
                // ReadVideoParam allows by default, so the comparison is not upset by narrowing.
                // VideoCapture is left out and keeps the value read from entry 2.
                Number({&p.VideoEncoder, &p.EncoderMode, &p.FrameRate, &p.VBRQuality, &p.Bitrate, &p.KeyFrameInterval,
                        &p.VideoWidth, &p.VideoHeight, &p.VideoInput, &p.VideoStandand, &p.AutoAdjust, &p.Denoise,
                        &p.ShowSysTime, &p.ShowUserName, &p.VSlip},
                       101);
            },
            [](VideoParam& e, const VideoParam& d) { e.AutoAdjust = d.AutoAdjust; }),
        Case<CameraParam>(
            "Cam4", [](IConfConfig& c, CameraParam& r) { c.ReadCameraParam(r, 4); },
            [](IConfConfig& c, const CameraParam& r) { c.WriteCameraParam(r, 4); },
            [](CameraParam& p) {
                p.DevIndex = 7;
                p.CameraType = 2;
                p.ControlPort = 3;
                p.BaudRate = 19200;
                p.AddrCode = 5;
            },
            noMemoryOnly),
    };
}

// Runs the cases one after another on the same store, so a record is also loaded with whatever the
// earlier cases left behind. The inner block ends the writing configuration before the second one
// opens; check outlives it because it holds its own copy of the expected record.
TEST_P(RoundTripTest, EveryRecordComesBackFromTheStore) {
    for (const RecordCase& record : AllRecords()) {
        SCOPED_TRACE(record.name);
        std::function<void(IConfConfig&)> check;
        {
            auto writer = Open();
            CConfConfig defaults;
            record.run(*writer, defaults, check);
        }
        auto loaded = Open();
        check(*loaded);
    }
}

TEST_P(RoundTripTest, StoresBeforeLoadGoNowhereAndSaveConfigStoresAll) {
    CConfConfig config;  // not loaded: it has no settings location yet
    SysParam sys;
    config.ReadSysParam(sys);
    // These writes change the record in memory and return without a store to go to. The values are
    // kept, and SaveConfig further down is what brings them to the store.
    sys.ShowDept = 1;
    config.WriteSysParam(sys);
    HotKeyDef keys;
    config.ReadHotKeyDefParam(keys);
    keys.Enable = 1;
    config.WriteHotKeyDefParam(keys);
    UIConfig ui;
    config.ReadUIConfig(ui);
    ui.StartPage = 9;
    config.WriteUIConfig(ui);
    {
        // A separate configuration on the real location confirms that nothing has arrived yet. It
        // is closed again before the store is opened by hand.
        auto loaded = Open();
        SysParam stored;
        loaded->ReadSysParam(stored);
        EXPECT_EQ(stored.ShowDept, 0u);
    }
    std::unique_ptr<CSettingsPersist> store;
    if (GetParam()) {
        store = std::make_unique<CXmlPersist>(configtest::U16((m_root / "config.xml").string()));
    } else {
        store = std::make_unique<CRegPersist>();
    }
    // LoadConfig was never called on this configuration, so the test has to point the store at the
    // product's location itself. The two names must match those LoadConfig uses, or Open would
    // look elsewhere and find only defaults.
    store->Init(u"Velmora", u"VelmoraDesktop");
    config.SetSettingsStore(store.get());
    config.SaveConfig();
    // The configuration lives on to the end of the test, so it must let go of the store before the
    // store is destroyed. Otherwise it would keep a dangling pointer.
    config.SetSettingsStore(nullptr);
    store.reset();

    auto loaded = Open();
    loaded->ReadSysParam(sys);
    EXPECT_EQ(sys.ShowDept, 1u);
    loaded->ReadHotKeyDefParam(keys);
    EXPECT_EQ(keys.Enable, 1u);
    loaded->ReadUIConfig(ui);
    EXPECT_EQ(ui.StartPage, 3u);  // UI is stored only by SaveUIConfig
}

// A shortened list must also remove the stored entries beyond its new end. Both stores are tried,
// since the cleaning up goes through each of them.
TEST_P(RoundTripTest, DeletedHistoryEntriesStayDeleted) {
    {
        auto config = Open();
        LoginParam login;
        config->ReadLoginParam(login);
        login.ServerAddr = {u"s0", u"s1", u"s2", u"s3", u"s4"};
        login.UserName = {u"u0", u"u1", u"u2", u"u3", u"u4"};
        config->WriteLoginParam(login);
        // Three servers now take the first three of five stored places. If the last two were left,
        // the old s3 would return on the next load although the user had deleted it. Removing the
        // first user name instead checks that the remaining ones move up in order.
        login.ServerAddr = {u"s0", u"s2", u"s4"};
        login.UserName.erase(login.UserName.begin());
        config->WriteLoginParam(login);
    }
    auto config = Open();
    LoginParam login;
    config->ReadLoginParam(login);
    EXPECT_EQ(login.ServerAddr, (std::vector<std::u16string>{u"s0", u"s2", u"s4"}));
    EXPECT_EQ(login.UserName, (std::vector<std::u16string>{u"u1", u"u2", u"u3", u"u4"}));
}

// The parameter is false for the registry and true for config.xml, as Open reads it. The names
// make a failing store recognisable in the test output.
INSTANTIATE_TEST_SUITE_P(Stores, RoundTripTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ConfigXml" : "Registry";
                         });

// ---- Login section rules -------------------------------------------------------

class LoginStoreTest : public ConfigTest {
protected:
    // No settings store is set, so the configuration works on the registry, where OpenSection can
    // look at the same values.
    std::unique_ptr<CConfConfig> Load() {
        auto config = std::make_unique<CConfConfig>();
        config->SetDataFileFolder(DataFolder());
        config->LoadConfig(nullptr);
        return config;
    }

    // Opens a section directly, bypassing CConfConfig, with rights to read and to change it.
    // Returns nullptr when the section does not exist, which one test uses as proof that nothing
    // was stored. The caller closes the key.
    HKEY OpenSection(const char16_t* section) {
        HKEY key = nullptr;
        const std::u16string path = std::u16string(u"SOFTWARE\\Velmora\\VelmoraDesktop\\") + section;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return nullptr;
        return key;
    }
};

TEST_F(LoginStoreTest, HistoryKeepsTenEntriesWithoutRepeats) {
    {
        auto config = Load();
        LoginParam login;
        config->ReadLoginParam(login);
        // Two more names than the history holds, so ten are left after the load.
        for (int i = 0; i < 12; ++i) login.NickName.push_back(configtest::U16("n" + std::to_string(i)));
        config->WriteLoginParam(login);
    }
    HKEY key = OpenSection(u"Login");
    ASSERT_NE(key, nullptr);
    const std::vector<BYTE> same = configtest::Utf16Bytes(u"x");
    // The same address is planted in two places, which checks that repeats are dropped on loading
    // too and not only on writing. The 4 bytes are two UTF-16 units: the letter and its closing
    // zero.
    RegSetValueExW(key, u"ServerAddr0", REG_SZ, same.data(), 4);
    RegSetValueExW(key, u"ServerAddr1", REG_SZ, same.data(), 4);
    RegCloseKey(key);
    auto config = Load();
    LoginParam login;
    config->ReadLoginParam(login);
    EXPECT_EQ(login.NickName.size(), 10u);
    EXPECT_EQ(login.ServerAddr, (std::vector<std::u16string>{u"x"}));
}

// Follows one password through three states: without consent, with consent, and with consent
// withdrawn. Each step ends its configuration before the next one loads, so the values compared
// come from the store.
TEST_F(LoginStoreTest, PasswordIsStoredOnlyWithConsentAndEnciphered) {
    const std::string password = "Pa55-word";
    {
        auto config = Load();
        LoginParam login;
        config->ReadLoginParam(login);
        login.UserPwd = password;
        login.SavePwd = 0;
        config->WriteLoginParam(login);
    }
    {
        auto config = Load();
        LoginParam login;
        config->ReadLoginParam(login);
        EXPECT_EQ(login.UserPwd, "");
        HKEY key = OpenSection(u"Login");
        DWORD type = 0;
        // Starts at a number that cannot be the answer, so the 0 below must come from the query.
        // With no data buffer, RegQueryValueExW reports only type and size; an existing but empty
        // binary value is expected.
        DWORD size = 99;
        ASSERT_EQ(RegQueryValueExW(key, u"UserPwd", &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_BINARY);
        EXPECT_EQ(size, 0u);
        RegCloseKey(key);

        login.UserPwd = password;
        login.SavePwd = 1;
        config->WriteLoginParam(login);
    }
    {
        auto config = Load();
        LoginParam login;
        config->ReadLoginParam(login);
        EXPECT_EQ(login.UserPwd, password);
        // Withdrawing consent removes the stored password.
        login.SavePwd = 0;
        // The record still carries the password at this point. Only SavePwd has changed, and that
        // alone must empty the stored value.
        config->WriteLoginParam(login);
    }
    auto config = Load();
    LoginParam login;
    config->ReadLoginParam(login);
    EXPECT_EQ(login.UserPwd, "");

    // Neither the store's files nor the log hold the password.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(configtest::ReadFile(entry.path()).find(password), std::string::npos) << entry.path();
        }
    }
    EXPECT_EQ(AllLog().find(password), std::string::npos);
}

TEST_F(LoginStoreTest, PasswordKeyComesFromTheDataFile) {
    MakeDataFile("config.data",
                 "<root><PasswordKey>0123456789ABCDEFFEDCBA9876543210</PasswordKey>"
                 "<DefaultServerList><Server>10.0.0.1</Server></DefaultServerList></root>");
    auto key = configtest::TestFileKey();
    {
        CConfConfig config;
        // Folder and key must both be known before LoadConfig, which opens the data file and takes
        // the password key from it. WriteLoginParam then enciphers with that key.
        config.SetDataFileFolder(DataFolder());
        config.SetDataFileKey(&key);
        config.LoadConfig(nullptr);
        LoginParam login;
        config.ReadLoginParam(login);
        login.UserPwd = "secret";
        login.SavePwd = 1;
        config.WriteLoginParam(login);
    }
    HKEY section = OpenSection(u"Login");
    ASSERT_NE(section, nullptr);
    // Large enough for this short password in enciphered form. A longer value would make the query
    // return ERROR_MORE_DATA and stop the test here.
    unsigned char stored[16];
    DWORD size = sizeof(stored);
    ASSERT_EQ(RegQueryValueExW(section, u"UserPwd", nullptr, stored, &size), ERROR_SUCCESS);
    RegCloseKey(section);
    // A cipher set up by hand with the key text from the file must open the stored bytes, and one
    // with its built-in key must not. Both checks are needed: the second rules out that the
    // configured key was ignored.
    CPasswordCipher configured;
    ASSERT_TRUE(configured.SetKeyText("0123456789ABCDEFFEDCBA9876543210"));
    EXPECT_EQ(configured.Decipher(stored, size), "secret");
    EXPECT_NE(CPasswordCipher().Decipher(stored, size), "secret");
    // Searching for the first half of the key also catches a log line that shows only part of it.
    EXPECT_EQ(AllLog().find("0123456789ABCDEF"), std::string::npos);
}

TEST_F(LoginStoreTest, ProxyPasswordIsNotKeptInClear) {
    {
        auto config = Load();
        NetworkParam net;
        config->ReadNetParam(net);
        std::strcpy(net.ProxyUserPassword, "proxy-secret");
        config->WriteNetParam(net);
    }
    HKEY key = OpenSection(u"Network");
    ASSERT_NE(key, nullptr);
    DWORD type = 0;
    // Passing null for both data and size asks for the type alone, which is enough to tell the
    // enciphered binary form from plain text.
    ASSERT_EQ(RegQueryValueExW(key, u"ProxyUserPassword", &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    // A password an older client stored in clear is still read, then enciphered.
    const std::vector<BYTE> bytes = configtest::Utf16Bytes(u"old-proxy");
    // Replaces the value with text while no configuration is open, so nothing can overwrite it
    // before the next load.
    RegSetValueExW(key, u"ProxyUserPassword", REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);

    auto config = Load();
    NetworkParam net;
    config->ReadNetParam(net);
    EXPECT_STREQ(net.ProxyUserPassword, "old-proxy");
    key = OpenSection(u"Network");
    // No write was made since the load, so the change from REG_SZ to REG_BINARY shows that the
    // configuration converts the old value by itself.
    ASSERT_EQ(RegQueryValueExW(key, u"ProxyUserPassword", &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    RegCloseKey(key);
    EXPECT_EQ(AllLog().find("old-proxy"), std::string::npos);
}

TEST_F(LoginStoreTest, EmptyServerListForcesTheChosenServerAfterLoad) {
    {
        auto config = Load();
        LoginParam login;
        config->ReadLoginParam(login);
        // A user without a default server list can only log in to a chosen server. The stored 0
        // would select an empty list, which MakeLoginAddrLink refuses, so the load has to come
        // back with 1.
        login.SetServerAddr = 0;
        config->WriteLoginParam(login);
    }
    auto config = Load();
    LoginParam login;
    config->ReadLoginParam(login);
    EXPECT_EQ(login.SetServerAddr, 1u);
}

TEST_F(LoginStoreTest, ListsAndSectionsFollowTheirCounts) {
    {
        auto config = Load();
        // Saving everything once creates the sections with their default values; OpenSection opens
        // existing keys and would return nullptr otherwise.
        config->SaveConfig();
    }
    HKEY key = OpenSection(u"SubTitles");
    ASSERT_NE(key, nullptr);
    auto setText = [](HKEY k, const std::u16string& name, const std::u16string& text) {
        const std::vector<BYTE> bytes = configtest::Utf16Bytes(text);
        RegSetValueExW(k, name.c_str(), REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
    };
    const DWORD twelve = 12;
    // The stored count and the twelve texts agree, so it is the limit of ten captions that
    // shortens the list and not a missing value.
    RegSetValueExW(key, u"SubTitleCount", REG_DWORD, reinterpret_cast<const BYTE*>(&twelve), 4);
    for (int i = 0; i < 12; ++i) setText(key, configtest::U16("SubTitle" + std::to_string(i)), u"t");
    RegCloseKey(key);
    key = OpenSection(u"MediaShare");
    ASSERT_NE(key, nullptr);
    const DWORD five = 5;
    RegSetValueExW(key, u"PlayListCount", REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
    // The count promises five items but number 2 is left out. Loading ends at the gap, so items 0
    // and 1 are kept and 3 and 4 are dropped, giving a list of two.
    for (int i : {0, 1, 3, 4}) setText(key, configtest::U16("PlayItem" + std::to_string(i)), u"item");
    RegCloseKey(key);

    auto config = Load();
    CaptionParam caption;
    config->ReadCaptionParam(caption);
    EXPECT_EQ(caption.SubTitles.size(), 10u);
    MediaShareParam media;
    config->ReadMediaShareParam(media);
    EXPECT_EQ(media.PlayList.size(), 2u);
}

TEST_F(LoginStoreTest, OnlyUIIsStoredOfTheMemoryRecords) {
    // The configuration is loaded and so has a store to write to. That the first two writes leave
    // no trace is due to the records themselves, unlike in the test of writes before loading.
    auto config = Load();
    config->WriteRegParam(RegParam());
    config->WriteAddMeetingParam(AddMeetingParam());
    EXPECT_EQ(OpenSection(u"UI"), nullptr);
    config->WriteUIConfig(UIConfig());
    HKEY key = OpenSection(u"UI");
    ASSERT_NE(key, nullptr);
    RegCloseKey(key);
    // Registration and meeting records have no section of their own.
    const std::filesystem::path product = m_root / "registry/HKEY_CURRENT_USER/software/velmora/velmoradesktop";
    // Counts the section folders below the product key. The one expected is UI, which also shows
    // that loading on an empty registry creates no sections.
    size_t sections = 0;
    for (const auto& entry : std::filesystem::directory_iterator(product)) sections += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(sections, 1u);
}

}  // namespace
