// Advertisement downloads against the local HTTP server: the configuration,
// the local list and the pictures in the per-user AD folder, and failures
// that must leave earlier files intact.
#include "actions/admanager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "actions/adconfigparser.h"
#include "actions/httpdownloader.h"
#include "conference/notifywnd.h"
#include "httppeer.h"
#include "testsupport.h"

namespace {

// The ids also name the picture files in the AD folder, as InFolder(kLogo) shows. kLogo and
// kBroken are used with type 5 and kBanner with type 1. No route is set for kBroken's picture, so
// its download fails.
const char* kLogo = "{11111111-2222-3333-4444-555555555555}";
const char* kBanner = "{AAAAAAAA-2222-3333-4444-555555555555}";
const char* kBroken = "{BBBBBBBB-2222-3333-4444-555555555555}";

// The arguments are pasted in without XML escaping, so an id or value holding markup characters
// would break the document.
std::string Ad(const char* id, int type, const std::string& value, const std::string& begin = "0",
               const std::string& end = "0") {
    return std::string("<Ad><Id>") + id + "</Id><Name>n</Name><Type>" + std::to_string(type) + "</Type><Begin>" +
           begin + "</Begin><End>" + end + "</End><Value>" + value + "</Value><Hyperlink>http://example/" + id +
           "</Hyperlink></Ad>";
}

// The ids differ in case on purpose: the product is kvs001 here but KVS001 in the client settings,
// and g1 and g2 refer to groups G1 and G2. The tests pass only if both lookups ignore case. G2
// lists the failing picture before the logo, so an update must carry on after a failed download to
// reach the logo.
std::string Config(const std::string& base, const std::string& productGroup = "g2") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><ProductList><DefaultGroupId>g1</DefaultGroupId>"
           "<Product><ProductId>kvs001</ProductId><GroupId>" +
           productGroup + "</GroupId></Product></ProductList><AdList>" + Ad(kLogo, 5, base + "/logo.png") +
           Ad(kBanner, 1, base + "/banner.png") + Ad(kBroken, 5, base + "/missing.png") +
           "</AdList><AdGroup><Group><Id>G1</Id><Ad>" + kBanner + "</Ad></Group><Group><Id>G2</Id><Ad>" + kBroken +
           "</Ad><Ad>" + kLogo + "</Ad><Ad>" + kBanner + "</Ad></Group></AdGroup></Root>";
}

// Stands in for the window that a downloader reports to and keeps what arrives in order, so that a
// test can check the last state.
class Catcher : public CNotifyWnd {
public:
    std::vector<WPARAM> types;
    int OnMessage(UINT message, WPARAM wParam, LPARAM) override {
        // 1124 is the message number the broken-download test hands to Start. Progress is dropped
        // so that a non-empty list means the download has reported something other than progress.
        if (message == 1124 && wParam != CHttpDownloader::kProgress) types.push_back(wParam);
        return 1;
    }
};

// A missing file and an empty one both give an empty array; tests that care about the difference
// ask QFileInfo::exists.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AdManagerTest : public ::testing::Test {
protected:
    // The order matters: the data folder is redirected before any path is worked out, the server
    // is started before its base URL goes into the settings and the configuration, and Init comes
    // last, when container, settings and routes are all in place.
    void SetUp() override {
        // A data folder of its own: test cases may run side by side.
        ASSERT_TRUE(m_data.isValid());
        // An unset variable reads as an empty array here, and TearDown then puts it back as an
        // empty one.
        m_savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
        ASSERT_TRUE(m_peer.Start(0));
        m_config.InitConfig();
        // Settings are read, changed and written back, so the fields not named here keep their
        // initial values.
        OldClientConfig client;
        m_config.ReadClientConfig(client);
        client.ProductID = u"KVS001";
        client.AdConfig = QString::fromStdString(m_peer.BaseUrl() + "/ADConfig.xml").toStdU16String();
        m_config.WriteClientConfig(client);
        m_container.config = &m_config;
        m_folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("AD");
        // Stops the test if Qt resolved the folder outside the temporary directory; otherwise the
        // cases would create and delete pictures in the real user's AD folder.
        ASSERT_TRUE(m_folder.startsWith(m_data.path()));
        // Going by the case names in the broken-download test, the third field tells whether a
        // length is sent and the fourth cuts the body after that many bytes, with -1 for no cut.
        m_peer.SetRoute("/ADConfig.xml", httppeer::Route{200, Config(m_peer.BaseUrl()), true, -1});
        m_peer.SetRoute("/logo.png", httppeer::Route{200, "PNGDATA", true, -1});
        m_peer.SetRoute("/banner.png", httppeer::Route{200, "BANNER", true, -1});
        m_manager.SetContainer(&m_container);
        ASSERT_EQ(1, m_manager.Init());
    }
    // The manager is released while the server still runs. One test has already called Release by
    // then, so a second call has to be harmless.
    void TearDown() override {
        m_manager.Release();
        m_peer.Stop();
        qputenv("XDG_DATA_HOME", m_savedData);
    }
    QString InFolder(const QString& name) const { return QDir(m_folder).filePath(name); }
    // Compares the whole request line, with method and protocol version. The requests are fetched
    // once so that begin and end belong to the same list.
    size_t CountRequests(const std::string& line) {
        const auto r = m_peer.Requests();
        return static_cast<size_t>(std::count(r.begin(), r.end(), line));
    }
    // One full update: the configuration, then every logo in turn.
    void RunUpdate() {
        // Three further requests are expected: the configuration, missing.png and logo.png. The
        // banner is not a logo and is never asked for. Counting from the current size lets the
        // helper work after earlier requests.
        const size_t before = m_peer.Requests().size();
        m_manager.StartUpdate();
        ASSERT_TRUE(WaitUntil([&] { return m_peer.Requests().size() >= before + 3; }));
        // A recorded request does not yet mean a stored file, hence the second wait. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(InFolder(kLogo)); }));
    }

    // Declared first and so destroyed last: the directory is removed only after the manager and
    // the other members are gone. For the same reason m_config and m_container stand before
    // m_manager, which works with them.
    QTemporaryDir m_data;
    QByteArray m_savedData;
    httppeer::HttpPeer m_peer;
    CConfConfig m_config;
    TestContainer m_container;
    QString m_folder;
    CADManager m_manager;
};

}  // namespace

TEST_F(AdManagerTest, UpdateDownloadsConfigurationListAndLogosIntoThePerUserFolder) {
    RunUpdate();
    EXPECT_EQ(QString::fromStdString(m_manager.GetFolder()), m_folder);
    EXPECT_EQ(1u, CountRequests("GET /ADConfig.xml HTTP/1.0"));
    EXPECT_EQ(1u, CountRequests("GET /missing.png HTTP/1.0"));
    EXPECT_EQ(0u, CountRequests("GET /banner.png HTTP/1.0"));  // not a logo
    // The configuration is stored byte for byte as served, not rewritten from the parsed form.
    EXPECT_EQ(QByteArray::fromStdString(Config(m_peer.BaseUrl())), Read(InFolder("ADConfig.xml")));
    EXPECT_EQ(QByteArray("PNGDATA"), Read(InFolder(kLogo)));
    // The failed picture must leave neither a final file nor a partial one under the .part name.
    EXPECT_FALSE(QFileInfo::exists(InFolder(kBroken)));
    EXPECT_FALSE(QFileInfo::exists(InFolder(QString(kBroken) + ".part")));

    // Group G2 of product KVS001, in group order.
    ASSERT_EQ(3u, m_manager.Entries().size());
    // The broken ad comes first because G2 names it first. The configuration gives no SaveName, so
    // the ad's id serves as the file name.
    EXPECT_EQ(u"{BBBBBBBB-2222-3333-4444-555555555555}", std::u16string(m_manager.Entries().front().SaveName));
    // RunUpdate waits for the file only, so the flag gets a wait of its own. The broken ad is of
    // type 5 too, but its download fails, which leaves the logo as the one entry that can end this
    // wait.
    ASSERT_TRUE(WaitUntil([&] {
        for (const ADEntry& e : m_manager.Entries())
            if (e.Type == 5 && e.Downloaded) return true;
        return false;
    }));

    char16_t path[300], link[300];
    // Of the three entries only the logo is both of type 5 and downloaded, so its path and link
    // are the ones expected.
    ASSERT_EQ(1, m_manager.GetLogoFileInfo(path, 300, link, 300));
    EXPECT_EQ(InFolder(kLogo), QString::fromUtf16(path));
    EXPECT_EQ(QString("http://example/") + kLogo, QString::fromUtf16(link));
    // A buffer of exactly the path's length has no room for the closing zero: a path of n
    // characters needs n + 1, and a smaller size yields 0.
    EXPECT_EQ(0, m_manager.GetLogoFileInfo(path, static_cast<DWORD>(InFolder(kLogo).size()), link, 300));

    // The saved list reads back with the download marked.
    m_manager.Release();
    // The second entry is the logo, since the saved list keeps the group order of broken, logo,
    // banner.
    std::list<ADEntry> saved;
    ASSERT_TRUE(AdConfigParser::ParseLocalList(Read(InFolder("LocalADList.xml")).toStdString(), saved));
    ASSERT_EQ(3u, saved.size());
    EXPECT_EQ(1u, std::next(saved.begin())->Downloaded);
    EXPECT_EQ(5u, std::next(saved.begin())->Type);
    EXPECT_EQ(QString("http://example/") + kLogo, QString::fromUtf16(std::next(saved.begin())->Hyperlink));
}

TEST_F(AdManagerTest, ABrokenDownloadLeavesThePreviousFilesIntact) {
    RunUpdate();
    const QByteArray config = Read(InFolder("ADConfig.xml"));
    // The list file may be written after the logo appears, so the snapshot has to wait for it.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(InFolder("LocalADList.xml")); }));
    const QByteArray list = Read(InFolder("LocalADList.xml"));

    struct Case {
        const char* name;
        httppeer::Route route;
    };
    // Well formed, with all three sections but no ads. If the downloader or the manager accepted
    // it, the stored configuration would visibly change and the list would become empty.
    const std::string truncated = "<?xml version=\"1.0\"?><Root><ProductList/><AdList/><AdGroup/></Root>";
    // Each case breaks one thing. The first ends after 20 bytes, short of the announced length.
    // The second arrives whole but unannounced, so its end cannot be told from a lost connection.
    // The third is complete and can be refused only for its status.
    const Case cases[] = {
        {"cut short", {200, truncated, true, 20}},
        {"no length", {200, truncated, false, -1}},
        {"not found", {404, truncated, true, -1}},
    };
    for (const Case& c : cases) {
        m_peer.SetRoute("/ADConfig.xml", c.route);
        // Declared before the downloader, so the window that receives the messages outlives their
        // sender.
        Catcher catcher;
        ASSERT_EQ(1, catcher.CreateNotifyWnd(nullptr, u"Catcher"));
        CHttpDownloader downloader;
        // The target is the manager's own stored configuration, so a failed download has a good
        // file it could damage.
        const std::u16string target = InFolder("ADConfig.xml").toStdU16String();
        const std::u16string url = QString::fromStdString(m_peer.BaseUrl() + "/ADConfig.xml").toStdU16String();
        ASSERT_EQ(1, downloader.Start(url.c_str(), target.c_str(), catcher.GetNotifyWnd(), 1124));
        ASSERT_TRUE(WaitUntil([&] { return !catcher.types.empty(); })) << c.name;
        EXPECT_EQ(CHttpDownloader::kFailed, catcher.types.back()) << c.name;
        downloader.Stop();
        EXPECT_EQ(config, Read(InFolder("ADConfig.xml"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(InFolder("ADConfig.xml.part"))) << c.name;
    }
    // A failed configuration download through the manager changes nothing.
    m_peer.SetRoute("/ADConfig.xml", cases[0].route);
    // Waiting for one more request proves the update really reached the server; StopUpdate then
    // ends it before the list is compared.
    const size_t before = m_peer.Requests().size();
    m_manager.StartUpdate();
    ASSERT_TRUE(WaitUntil([&] { return m_peer.Requests().size() > before; }));
    m_manager.StopUpdate();
    EXPECT_EQ(list, Read(InFolder("LocalADList.xml")));
    EXPECT_EQ(3u, m_manager.Entries().size());
}

TEST_F(AdManagerTest, GroupChoiceAndRemovedPictures) {
    RunUpdate();
    ASSERT_TRUE(QFileInfo::exists(InFolder(kLogo)));
    // A product without an entry uses the default group (only the banner).
    OldClientConfig client;
    // OTHER is not in the product list, so the default group g1 applies, and G1 holds only the
    // banner.
    m_config.ReadClientConfig(client);
    client.ProductID = u"OTHER";
    m_config.WriteClientConfig(client);
    QFile banner(InFolder(kBanner));
    ASSERT_TRUE(banner.open(QIODevice::WriteOnly));
    banner.close();
    ASSERT_EQ(1, m_manager.ParseADConfig(InFolder("ADConfig.xml").toStdU16String()));
    ASSERT_EQ(1u, m_manager.Entries().size());
    EXPECT_EQ(1u, m_manager.Entries().front().Type);
    EXPECT_FALSE(QFileInfo::exists(InFolder(kLogo)));  // no longer listed: picture removed
    EXPECT_TRUE(QFileInfo::exists(InFolder(kBanner)));

    // A group id that matches no group empties the list and removes every picture.
    QFile file(InFolder("other.xml"));
    // The product is still OTHER, so the default group decides; it becomes "none", which matches
    // neither G1 nor G2.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Config(m_peer.BaseUrl(), "nothing"))
                   .replace("<DefaultGroupId>g1", "<DefaultGroupId>none"));
    file.close();
    // An empty result still counts as success. The return value 0 is kept for input that is not a
    // configuration.
    ASSERT_EQ(1, m_manager.ParseADConfig(InFolder("other.xml").toStdU16String()));
    EXPECT_TRUE(m_manager.Entries().empty());
    EXPECT_FALSE(QFileInfo::exists(InFolder(kBanner)));

    // Missing sections: not a configuration, the list stays.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // AdGroup is absent here. Compare the empty but complete document in the broken-download test,
    // which has all three sections.
    file.write("<Root><ProductList/><AdList/></Root>");
    file.close();
    EXPECT_EQ(0, m_manager.ParseADConfig(InFolder("other.xml").toStdU16String()));
}

TEST_F(AdManagerTest, AnExistingPictureIsNotDownloadedAgain) {
    // The folder may not exist yet, as no update has run in this test.
    QDir().mkpath(m_folder);
    QFile logo(InFolder(kLogo));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    // Differs from the served "PNGDATA", so a repeated download would show in the content as well
    // as in the request count.
    logo.write("OLD");
    logo.close();
    // RunUpdate does not fit here: it waits for three requests, and with the logo present only the
    // configuration and missing.png are fetched.
    m_manager.StartUpdate();
    ASSERT_TRUE(WaitUntil([&] { return CountRequests("GET /missing.png HTTP/1.0") == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(InFolder("LocalADList.xml")); }));
    m_manager.StopUpdate();
    EXPECT_EQ(0u, CountRequests("GET /logo.png HTTP/1.0"));
    EXPECT_EQ(QByteArray("OLD"), Read(InFolder(kLogo)));
}

TEST(AdLocalList, LogoValidityAndUnsafeNames) {
    // The local list has AdList as its root and carries a SaveName for each ad, unlike the
    // downloaded configuration. The second ad mixes a full timestamp with a bare date.
    const std::string xml =
        "<AdList>"
        "<Ad><Id>{00000000-0000-0000-0000-000000000001}</Id><Type>5</Type><Begin>0</Begin><End>0</End><Value>v</Value>"
        "<Hyperlink>always</Hyperlink><SaveName>a.png</SaveName></Ad>"
        "<Ad><Id>{00000000-0000-0000-0000-000000000002}</Id><Type>5</Type><Begin>2020-01-01 00:00:00</Begin>"
        "<End>2020-12-31</End><Value>v</Value><Hyperlink>year2020</Hyperlink><SaveName>b.png</SaveName></Ad>"
        "<Ad><Id>{00000000-0000-0000-0000-000000000003}</Id><Type>5</Type><Begin>0</Begin><End>0</End><Value>v</Value>"
        "<Hyperlink>escape</Hyperlink><SaveName>../../c.png</SaveName></Ad>"
        "</AdList>";
    std::list<ADEntry> entries;
    ASSERT_TRUE(AdConfigParser::ParseLocalList(xml, entries));
    ASSERT_EQ(3u, entries.size());
    // Only the name is emptied; the entry itself stays, as the count of three shows.
    EXPECT_EQ(0, entries.back().SaveName[0]);  // leaving the folder: dropped
    // Times survive the trip through parsing and back to text, and "0" comes back as "0" rather
    // than as a date.
    EXPECT_EQ("2020-01-01 00:00:00", CADManager::TimeText(std::next(entries.begin())->Begin));
    EXPECT_EQ("0", CADManager::TimeText(entries.front().End));
}

TEST(HttpDownloaderUrl, Splitting) {
    struct Case {
        std::u16string url;
        bool ok;
        std::u16string host;
        DWORD port;
        std::u16string object;
    };
    // A missing scheme is accepted, a missing port becomes 80 and a missing object "/". Ports 0
    // and 99999 fall outside 1 to 65535. The space and line break are refused because the object
    // goes into the request line, where they would start extra header lines.
    const Case cases[] = {
        {u"http://h.example/a/b.xml?x=1", true, u"h.example", 80, u"/a/b.xml?x=1"},
        {u"h.example:8080", true, u"h.example", 8080, u"/"},
        {u"HTTP://127.0.0.1:81/x", true, u"127.0.0.1", 81, u"/x"},
        {u"https://h.example/x", false, u"", 0, u""},
        {u"http://h.example:0/x", false, u"", 0, u""},
        {u"http://h.example:99999/x", false, u"", 0, u""},
        {u"http://h.example/x HTTP/1.0\r\nEvil: 1", false, u"", 0, u""},
        {u"http:///x", false, u"", 0, u""},
    };
    for (const Case& c : cases) {
        std::u16string host, object;
        DWORD port = 0;
        const bool ok = CHttpDownloader::SplitUrl(c.url, host, port, object);
        EXPECT_EQ(c.ok, ok) << QString::fromStdU16String(c.url).toStdString();
        // After a refusal the outputs are not compared, so the empty values in those rows are only
        // fillers.
        if (!c.ok || !ok) continue;
        EXPECT_EQ(c.host, host);
        EXPECT_EQ(c.port, port);
        EXPECT_EQ(c.object, object);
    }
}
