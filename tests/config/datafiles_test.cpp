/*
 * Tests the way from enciphered data files to the records that CConfConfig hands out. The fixture
 * tests write XML under the test key, load a configuration from the data folder and read records
 * back, so one test covers deciphering, XML reading and field conversion together. Files have to
 * be in place before the configuration is loaded. Missing, damaged or wrongly keyed files must end
 * in the built-in defaults, with the trace telling which case it was. The last test hands text
 * straight to ParseDataText and needs neither files nor a key.
 */
#include "config/datafiles.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>

#include "config/confconfig.h"
#include "configtestenv.h"

namespace {

using configtest::ConfigTest;
using configtest::ReadFile;
using configtest::WriteFile;

class DataFileTest : public ConfigTest {
protected:
    void SetUp() override {
        // The base goes first because it creates the scratch folders. A fatal failure in it does
        // not stop this override, but it does keep the test body from running.
        ConfigTest::SetUp();
        m_key = configtest::TestFileKey();
    }

    // A configuration that reads the data folder with the test key.
    std::unique_ptr<CConfConfig> Load() {
        auto config = std::make_unique<CConfConfig>();
        // Folder and key are set before LoadConfig; without SetDataFileKey the configuration would
        // use its built-in key, as FileOfAnotherKeyIsRejected shows.
        config->SetDataFileFolder(DataFolder());
        config->SetDataFileKey(&m_key);
        config->LoadConfig(nullptr);
        return config;
    }

    // A member, so the address given to the configuration stays valid for the whole test body.
    GRAINLIB::FileCipherKey m_key;
};

// Shared by several tests, so a changed value can break more than one: the group and product names
// also form the registry path expected further down. Some entries are odd on purpose: two numbers
// too wide for their fields, an empty "Server", a repeated "Theme" parameter and a parameter
// without a value.
const char kClientXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <GroupName>Acme</GroupName>
  <ProductName>AcmeMeet</ProductName>
  <BuildNum>4711</BuildNum>
  <Version>05.01.00.02</Version>
  <ProductID>ACM9</ProductID>
  <ProductSeries>3</ProductSeries>
  <ClientType>4</ClientType>
  <ClientLimit>25</ClientLimit>
  <TerminalType>2</TerminalType>
  <ClientMode>5</ClientMode>
  <DownloadBitrate>512000</DownloadBitrate>
  <FrontSrvAppID>65557</FrontSrvAppID>
  <RoomAppID>12</RoomAppID>
  <SupportScreenDevice>1</SupportScreenDevice>
  <OverlayNameOnLocalVideo>0</OverlayNameOnLocalVideo>
  <OverlayNameOnRemoteVideo>1</OverlayNameOnRemoteVideo>
  <ShowUserListTree>1</ShowUserListTree>
  <InitWndMode>4</InitWndMode>
  <InitWndVideoRelayID>9</InitWndVideoRelayID>
  <InitWndDataActive>0</InitWndDataActive>
  <MaxVideoSplitCount>25</MaxVideoSplitCount>
  <MaxFrameRate>25</MaxFrameRate>
  <MaxVideoWidth>1920</MaxVideoWidth>
  <MaxVideoHeight>1080</MaxVideoHeight>
  <MaxVideoBitrate>2048</MaxVideoBitrate>
  <MaxMediaBitrate>1024</MaxMediaBitrate>
  <SupportDualMode>0</SupportDualMode>
  <SupportMultiVideoChannel>0</SupportMultiVideoChannel>
  <EnableAudio>1</EnableAudio>
  <EnableVideo>0</EnableVideo>
  <EnableWB>256</EnableWB>
  <EnableWEB>0</EnableWEB>
  <EnableVNC>0</EnableVNC>
  <EnableMedia>0</EnableMedia>
  <EnableChat>0</EnableChat>
  <EnableFile>0</EnableFile>
  <EnableVote>0</EnableVote>
  <AdConfig>http://ads.example/list</AdConfig>
  <DefaultServerList>
    <Server>front1.example</Server>
    <Server/>
    <Server>10.0.0.2</Server>
    <WebServices>https://ws.example/svc</WebServices>
    <R7Services>r7.example:9000</R7Services>
    <ImServices>im.example:7000</ImServices>
    <HttpApiRootUrl>https://api.example/</HttpApiRootUrl>
    <LocalRootUrl>http://127.0.0.1:8080/</LocalRootUrl>
  </DefaultServerList>
  <AppCustomParam>
    <Param><Name>Theme</Name><Value>dark</Value></Param>
    <Param><Name>Theme</Name><Value>light</Value></Param>
    <Param><Name>Only</Name></Param>
  </AppCustomParam>
  <Intercom>
    <AppId>app-1</AppId><AccessToken>tok</AccessToken><AppVersionDesc>v</AppVersionDesc>
    <AppDeviceDesc>d</AppDeviceDesc><AppOsName>Linux</AppOsName><Width>400</Width><Height>600</Height>
    <UsersEndpoint>https://analytics.example.test/users</UsersEndpoint>
  </Intercom>
</root>
)";

// The names, the version and the video width differ from the defaults that the damage test
// expects, so this test cannot pass on a file that was rejected.
TEST_F(DataFileTest, ClientConfigIsReadAsLaidOut) {
    MakeDataFile("config.data", kClientXml);
    auto config = Load();
    OldClientConfig c;
    config->ReadClientConfig(c);
    EXPECT_EQ(c.GroupName, u"Acme");
    EXPECT_EQ(c.ProductName, u"AcmeMeet");
    EXPECT_EQ(c.BuildNum, u"4711");
    EXPECT_EQ(c.Version, u"05.01.00.02");
    EXPECT_EQ(c.ProductID, u"ACM9");
    EXPECT_EQ(c.ProductSeries, 3);
    EXPECT_EQ(c.ClientType, 4);
    EXPECT_EQ(c.ClientLimit, 25);
    EXPECT_EQ(c.TerminalType, 2);
    EXPECT_EQ(config->IsHardwareClient(), 1);
    EXPECT_EQ(c.ClientMode, 5);
    EXPECT_EQ(c.DownloadBitrate, 512000);
    EXPECT_EQ(c.FrontSrvAppID, 21);  // low 16 bits of 65557
    EXPECT_EQ(c.RoomAppID, 12);
    EXPECT_EQ(c.SupportScreenDevice, 1u);
    EXPECT_EQ(c.OverlayNameOnLocalVideo, 0u);
    EXPECT_EQ(c.OverlayNameOnRemoteVideo, 1u);
    EXPECT_EQ(c.ShowUserListTree, 1u);
    EXPECT_EQ(c.InitWndMode, 4);
    EXPECT_EQ(c.InitWndVideoRelayID, 9);
    EXPECT_EQ(c.InitWndDataActive, 0u);
    EXPECT_EQ(c.MaxVideoSplitCount, 25);
    EXPECT_EQ(c.MaxFrameRate, 25u);
    EXPECT_EQ(c.MaxVideoWidth, 1920u);
    EXPECT_EQ(c.MaxVideoHeight, 1080u);
    EXPECT_EQ(c.MaxVideoBitrate, 2048u);
    EXPECT_EQ(c.MaxMediaBitrate, 1024u);
    EXPECT_EQ(c.SupportDualMode, 0);
    EXPECT_EQ(c.SupportMultiVideoChannel, 0);
    EXPECT_EQ(c.EnableAudio, 1);
    EXPECT_EQ(c.EnableVideo, 0);
    EXPECT_EQ(c.EnableWB, 0);  // 256 keeps its low 8 bits
    // One sum checks five flags; it shows each of them off as long as none is negative.
    EXPECT_EQ(c.EnableWEB + c.EnableVNC + c.EnableMedia + c.EnableChat + c.EnableFile, 0);
    EXPECT_EQ(c.EnableVote, 0);
    EXPECT_EQ(c.AdConfig, u"http://ads.example/list");
    // The empty "Server" is skipped; file order is kept.
    EXPECT_EQ(c.DefaultServerList, (std::vector<std::string>{"front1.example", "10.0.0.2"}));
    EXPECT_EQ(c.WebServices, "https://ws.example/svc");
    EXPECT_EQ(c.R7Services, "r7.example:9000");
    EXPECT_EQ(c.ImServices, "im.example:7000");
    // Of the two "Theme" values the first one stays, and "Only" is left out because it has no
    // value.
    EXPECT_EQ(c.AppCustomParam, (std::map<std::string, std::string>{{"Theme", "dark"}}));
    std::string value;
    EXPECT_EQ(config->ReadAppCustomParam("Theme", value), 1);
    EXPECT_EQ(value, "dark");
    // A parameter without a value counts as not found, and so does a null name.
    EXPECT_EQ(config->ReadAppCustomParam("Only", value), 0);
    EXPECT_EQ(config->ReadAppCustomParam(nullptr, value), 0);
    EXPECT_EQ(c.Intercom.AppId, "app-1");
    EXPECT_EQ(c.Intercom.AccessToken, "tok");
    EXPECT_EQ(c.Intercom.UsersEndpoint, "https://analytics.example.test/users");
    EXPECT_EQ(c.Intercom.AppOsName, "Linux");
    EXPECT_EQ(c.Intercom.Width, 400);
    EXPECT_EQ(c.Intercom.Height, 600);

    LoginParam login;
    // The service addresses appear in both records: as narrow strings in the client configuration
    // and as UTF-16 here. The two root URLs are checked only through this record.
    config->ReadLoginParam(login);
    // Zero because the file lists servers; NoServerListForcesTheChosenServer shows the other case.
    EXPECT_EQ(login.SetServerAddr, 0u);
    EXPECT_EQ(login.WebServiceAddr, u"https://ws.example/svc");
    EXPECT_EQ(login.R7ServiceAddr, u"r7.example:9000");
    EXPECT_EQ(login.ImServiceAddr, u"im.example:7000");
    EXPECT_EQ(login.HttpApiRootUrl, "https://api.example/");
    EXPECT_EQ(login.LocalRootUrl, "http://127.0.0.1:8080/");
    // The empty text matches any error record, so this demands that there is none at all.
    EXPECT_FALSE(Logged(ConfigTraceLevel::Error, "")) << AllLog();
}

TEST_F(DataFileTest, TheDataFileDecidesTheSettingsLocation) {
    MakeDataFile("config.data", kClientXml);
    {
        // The configuration lives only in this block, so the registry is examined after it has
        // been destroyed.
        auto config = Load();
        SysParam sys;
        // Reading first fills the whole record, so the write changes nothing but AutoRun on
        // purpose.
        config->ReadSysParam(sys);
        sys.AutoRun = 1;
        config->WriteSysParam(sys);
    }
    // The middle of the path is GroupName and ProductName from the data file, not the default
    // names.
    const std::u16string section = u"SOFTWARE\\Acme\\AcmeMeet\\System";
    platform::HKEY key = nullptr;
    // Fatal on failure, so that a key which was never opened is not closed below.
    ASSERT_EQ(platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, section.c_str(), platform::KEY_READ, &key),
              platform::ERROR_SUCCESS);
    platform::RegCloseKey(key);
}

// A missing file is an ordinary case: it leaves a warning, whereas a damaged file leaves an error.
TEST_F(DataFileTest, WithoutDataFilesTheDefaultsHold) {
    auto config = Load();
    OldClientConfig c;
    config->ReadClientConfig(c);
    EXPECT_EQ(c.GroupName, u"Velmora");
    EXPECT_EQ(c.ProductName, u"VelmoraDesktop");
    EXPECT_TRUE(c.DefaultServerList.empty());
    LoginParam login;
    config->ReadLoginParam(login);
    // The server list is empty here too, yet the flag stays 0: it takes a data file that was read
    // and names no servers to set it.
    EXPECT_EQ(login.SetServerAddr, 0u);
    EXPECT_TRUE(Logged(ConfigTraceLevel::Warning, "config.data not found"));
}

// The file is valid but has no DefaultServerList, and that alone turns the flag to 1. Compare
// WithoutDataFilesTheDefaultsHold, where no file exists and the flag stays 0.
TEST_F(DataFileTest, NoServerListForcesTheChosenServer) {
    MakeDataFile("config.data", "<root><Version>1</Version></root>");
    auto config = Load();
    LoginParam login;
    config->ReadLoginParam(login);
    EXPECT_EQ(login.SetServerAddr, 1u);
}

// Both names become parts of a registry path, so a group name holding a backslash must not get
// through. The file text reads ..\Other once the C++ escape is resolved. The empty product name
// falls back to its default as well.
TEST_F(DataFileTest, GroupNameThatWouldChangeTheKeyPathIsRefused) {
    MakeDataFile("config.data", "<root><GroupName>..\\Other</GroupName><ProductName></ProductName></root>");
    auto config = Load();
    OldClientConfig c;
    config->ReadClientConfig(c);
    EXPECT_EQ(c.GroupName, u"Velmora");
    EXPECT_EQ(c.ProductName, u"VelmoraDesktop");
}

// The limit lies between 258 and 259 characters. A longer text is dropped whole, not cut to fit,
// and the field beside it is still read.
TEST_F(DataFileTest, OverlongIdentityTextIsSkipped) {
    const std::string fits(258, 'v');
    const std::string tooLong(259, 'v');
    MakeDataFile("config.data", "<root><Version>" + fits + "</Version><BuildNum>" + tooLong + "</BuildNum></root>");
    auto config = Load();
    OldClientConfig c;
    config->ReadClientConfig(c);
    EXPECT_EQ(c.Version.size(), 258u);
    EXPECT_TRUE(c.BuildNum.empty());
}

// The three lists look alike but follow different rules. Login entries may lack a name and start
// empty; contacts entries without a name are dropped; contacts and calendar entries can inherit a
// missing value from the entry before. A change that unifies the three would break this test.
TEST_F(DataFileTest, ThirdPartySettingsCarryAndMatchExactly) {
    MakeDataFile("thirdconfig.data", R"(<root>
  <ThirdLogin>
    <Third><ThirdName>Google</ThirdName><ClientID>id-g</ClientID><ClientSecret>s</ClientSecret>
      <Scope>email</Scope><RedirectUrl>r</RedirectUrl><OAuthUrl>o</OAuthUrl><TokenUrl>t</TokenUrl>
      <ResultUrl>u</ResultUrl></Third>
    <Third><ClientID>nameless</ClientID></Third>
  </ThirdLogin>
  <ThirdContacts>
    <Third><ThirdName>First</ThirdName><TokenUrl>token-1</TokenUrl><ResultRequestHeader>h</ResultRequestHeader></Third>
    <Third><ThirdName>Second</ThirdName></Third>
    <Third><TokenUrl>token-3</TokenUrl></Third>
  </ThirdContacts>
  <ThirdCalendar>
    <Third><ThirdName>Cal1</ThirdName><OAuthUrl>o1</OAuthUrl><ResultUrl>r1</ResultUrl></Third>
    <Third><ThirdName>Cal2</ThirdName><ResultUrl>r2</ResultUrl></Third>
  </ThirdCalendar>
</root>)");
    auto config = Load();

    OldThirdLoginConfig login;
    ASSERT_EQ(config->ReadThirdLgoin(u"Google", login), 1);
    EXPECT_EQ(login.ClientID, u"id-g");
    EXPECT_EQ(login.ResultUrl, u"u");
    // Names are compared with their case, so "google" does not find "Google".
    EXPECT_EQ(config->ReadThirdLgoin(u"google", login), 0);
    // An entry without a name is kept and found by the empty name.
    ASSERT_EQ(config->ReadThirdLgoin(u"", login), 1);
    EXPECT_EQ(login.ClientID, u"nameless");
    // The entry before has the token URL "t", so an empty text here proves that login entries
    // inherit nothing for this field.
    EXPECT_EQ(login.TokenUrl, u"");

    OldThirdContactsConfig contacts;
    ASSERT_EQ(config->ReadThirdContacts(u"Second", contacts), 1);
    EXPECT_EQ(contacts.TokenUrl, u"token-1");  // carried from the entry before
    // Inheritance goes by field: the entry before has the header "h", but unlike the token URL it
    // is not carried over.
    EXPECT_EQ(contacts.ResultRequestHeader, u"");
    EXPECT_EQ(config->ReadThirdContacts(u"", contacts), 0);  // nameless contacts entries are dropped

    OldThirdCalendarConfig calendar;
    // "Cal2" gives its own result URL, which replaces the inherited "r1"; only the absent OAuth
    // URL comes from "Cal1".
    ASSERT_EQ(config->ReadThirdCalendar("Cal2", calendar), 1);
    EXPECT_EQ(calendar.OAuthUrl, "o1");  // carried
    EXPECT_EQ(calendar.ResultUrl, "r2");
    EXPECT_EQ(config->ReadThirdCalendar(nullptr, calendar), 0);
}

TEST_F(DataFileTest, WebPagesAndProgramList) {
    // This file has "oms" as its document element, where the other data files use "root".
    MakeDataFile("omsurl.data",
                 "<oms><url><SignUp>s</SignUp><ForgotPwd>f</ForgotPwd><MyPlan>m</MyPlan>"
                 "<UpdatePlan>u</UpdatePlan><Help>h</Help></url></oms>");
    // The first two entries name the same program in different case, which shows both that case is
    // ignored and which display name is used.
    MakeDataFile("p2psw.data",
                 "<root><Software><Name>Share One</Name><Process>SHAREONE.EXE</Process></Software>"
                 "<Software><Name>Second Name</Name><Process>shareone.exe</Process></Software>"
                 "<Software><Name>Mule</Name><Process>mule</Process></Software></root>");
    auto config = Load();
    OldOmsUrlConfig urls;
    config->ReadOmsUrl(urls);
    EXPECT_EQ(urls.SignUp, "s");
    EXPECT_EQ(urls.ForgotPwd, "f");
    EXPECT_EQ(urls.MyPlan, "m");
    EXPECT_EQ(urls.UpdatePlan, "u");
    EXPECT_EQ(urls.Help, "h");

    // A fixed process list makes the outcome independent of what runs on the machine.
    config->SetProcessLister([] {
        return std::vector<CConfConfig::ProcessEntry>{{10, u"shareone.exe"}, {11, u"bash"}, {12, u"Mule"}};
    });
    // Id 10 matches SHAREONE.EXE and is added, 11 matches nothing, and 12 matches "mule" but is
    // already present, so the map ends with two entries.
    std::map<unsigned long, std::u16string> found{{12, u"kept"}};
    EXPECT_EQ(config->SearchP2PSoftware(found), 1);
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(found[10], u"shareone.exe--Share One");  // the first display name wins
    EXPECT_EQ(found[12], u"kept");                     // an existing id keeps its text
}

// No process lister is set here, so the search runs over the real processes and must find the test
// program itself.
TEST_F(DataFileTest, RunningProcessesAreFoundOnThisSystem) {
    // The name is taken from the running executable, so the test still holds if the binary is
    // renamed.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    MakeDataFile("p2psw.data", "<root><Software><Name>Me</Name><Process>" + self + "</Process></Software></root>");
    auto config = Load();
    std::map<unsigned long, std::u16string> found;
    config->SearchP2PSoftware(found);
    // Other processes may bear the same name, so only this process's own id is checked, not the
    // size of the map.
    ASSERT_EQ(found.count(static_cast<unsigned long>(getpid())), 1u);
    EXPECT_EQ(found[static_cast<unsigned long>(getpid())], configtest::U16(self) + u"--Me");
}

// Damage of every kind ends in the built-in defaults and an error that names
// the file, never in values read from garbage.
TEST_F(DataFileTest, DamagedFilesAreRejectedWithTheDefaults) {
    struct Damage {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(std::string& bytes);
    };
    // Offsets 0, 12 and 20 depend on the layout of the enciphered file and have to move with it.
    // The last case alters the bytes at 8, 16 and so on up to 64 before the end.
    const Damage damages[] = {
        {"truncated in the data", [](std::string& b) { b.resize(b.size() - 5); }},
        {"cut to its header", [](std::string& b) { b.resize(20); }},
        {"bytes appended", [](std::string& b) { b += std::string(16, 'x'); }},
        {"wrapped key altered", [](std::string& b) { b[12] = static_cast<char>(b[12] ^ 0x01); }},
        {"size field altered", [](std::string& b) { b[0] = static_cast<char>(b[0] ^ 0x40); }},
        {"data blocks altered",
         [](std::string& b) {
             // One byte in each of the last eight cipher blocks.
             for (size_t i = 1; i <= 8; ++i) b[b.size() - i * 8] = static_cast<char>(b[b.size() - i * 8] ^ 0x5A);
         }},
    };
    // The 200 spaces after the document element are longer than the 64 bytes that the last case
    // reaches back from the end.
    const std::string good = std::string(kClientXml) + std::string(200, ' ');
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Every round enciphers the file anew, so one damage does not add to another.
        MakeDataFile("config.data", good);
        const std::filesystem::path file = m_root / "data" / "config.data";
        std::string bytes = ReadFile(file);
        damage.apply(bytes);
        WriteFile(file, bytes);
        // Without this, the error of an earlier round would satisfy the check at the end of the
        // loop.
        ClearLog();
        auto config = Load();
        OldClientConfig c;
        config->ReadClientConfig(c);
        EXPECT_EQ(c.GroupName, u"Velmora");
        EXPECT_EQ(c.Version, u"03.08.03.05");
        EXPECT_EQ(c.MaxVideoWidth, 720u);
        EXPECT_TRUE(c.DefaultServerList.empty());
        EXPECT_TRUE(Logged(ConfigTraceLevel::Error, "config.data rejected")) << AllLog();
    }
}

TEST_F(DataFileTest, FileOfAnotherKeyIsRejected) {
    MakeDataFile("config.data", kClientXml);
    // Load() is not used because it would set the test key. The file itself is undamaged; only the
    // key differs, and the result must be the same as for damage.
    auto config = std::make_unique<CConfConfig>();
    config->SetDataFileFolder(DataFolder());
    config->LoadConfig(nullptr);  // the built-in key, not the test key
    OldClientConfig c;
    config->ReadClientConfig(c);
    EXPECT_EQ(c.GroupName, u"Velmora");
    EXPECT_TRUE(Logged(ConfigTraceLevel::Error, "config.data rejected")) << AllLog();
}

TEST(DataTextTest, OnlyCleanWellFormedDocumentsPass) {
    struct Case {
        // A std::string, so that a text can hold a NUL; the length 14 given below is 6 for the
        // opening tag, 1 for the NUL and 7 for the closing tag. Without it the text would end at
        // the NUL.
        std::string text;
        bool ok;
    };
    // The second case shows what may surround the element: a byte order mark, a declaration, a
    // comment and a line break. Among the refused bytes, C0 AF spells "/" in two bytes where one
    // is enough, and ED A0 80 would be U+D800.
    const Case cases[] = {
        {"<root><a>1</a></root>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c --><root>\xC3\xA9</root>\r\n", true},
        {"", false},
        {"<root><a>1</a></root><root/>", false},      // two documents
        {"<other/>", false},                          // wrong document element
        {"<root><a>1</a>", false},                    // unterminated
        {std::string("<root>\0</root>", 14), false},  // NUL inside
        {"<root>\x01\x02</root>", false},             // control characters
        {"<root>\xC3</root>", false},                 // cut sequence
        {"<root>\xC0\xAF</root>", false},             // overlong form
        {"<root>\xED\xA0\x80</root>", false},         // surrogate
        {"<root>a</root>garbage", false},             // text after the element
    };
    for (const Case& c : cases) {
        // A new document and reason for each case, so nothing is left over from the one before.
        TiXmlDocument doc;
        std::string why;
        EXPECT_EQ(ParseDataText(c.text.data(), c.text.size(), "root", doc, &why), c.ok) << c.text << " " << why;
        if (!c.ok) {
            // A refusal must always give a reason.
            EXPECT_FALSE(why.empty());
        }
    }
}

}  // namespace
