/*
 * Checks that settings written through the registry store and the XML store read back, and that
 * values of the wrong type or shape are refused without touching the caller's variable. The
 * registry tests share one open key, and some put raw bytes under it through the registry API, so
 * the store must cope with data it did not write. The XML tests build a file in a test directory,
 * either through the store or by hand, and open it with a fresh store. Both stores are driven in
 * the same order: Init, then CreateKey or OpenKey, then reads and writes.
 */
#include <gtest/gtest.h>

#include "config/regpersist.h"
#include "config/xmlpersist.h"
#include "configtestenv.h"
#include "support/cututf8.h"

namespace {

using configtest::ConfigTest;
using configtest::Utf16Bytes;
using namespace platform;

// Gives each test a store with the key "Test" already created and open. SetUp builds on the base
// environment first and TearDown undoes it last, so the store is released while that environment
// still stands.
class RegPersistTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // Init has to come before CreateKey, because a store without a location refuses to create
        // keys.
        m_store.Init(u"Velmora", u"VelmoraDesktop");
        ASSERT_EQ(m_store.CreateKey(u"Test"), 1);
    }

    void TearDown() override {
        m_store.Release();
        ConfigTest::TearDown();
    }

    // Plants a raw value next to the store's own, as another program could.
    void Plant(const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
        HKEY key = nullptr;
        // This path must stay the one that Init and CreateKey lead to in SetUp. Otherwise the
        // planted value lands under another key and the store's reads find nothing.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Velmora\\VelmoraDesktop\\Test", KEY_ALL_ACCESS, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    CRegPersist m_store;
};

TEST_F(RegPersistTest, NumbersAreFourByteDwords) {
    m_store.WriteNumberValue(u"Language", 0x10002);
    DWORD value = 0;
    ASSERT_EQ(m_store.ReadNumberValue(u"Language", value), 1);
    // 0x10002 is 65538, and its low 16 bits are 0x0002, so the cast gives 2.
    EXPECT_EQ(static_cast<uint16_t>(value), 2);  // a 16-bit field keeps the low half

    Plant(u"AutoRun", REG_SZ, Utf16Bytes(u"1", 1));
    Plant(u"Wide", REG_QWORD, std::vector<BYTE>(8, 1));
    // 77 is a marker: three refused reads in a row must leave it as it is, so a caller can preset
    // a default before reading.
    value = 77;
    EXPECT_EQ(m_store.ReadNumberValue(u"AutoRun", value), 0);
    EXPECT_EQ(m_store.ReadNumberValue(u"Wide", value), 0);
    EXPECT_EQ(m_store.ReadNumberValue(u"Missing", value), 0);
    EXPECT_EQ(value, 77u);
}

TEST_F(RegPersistTest, TextFormsAndLimits) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        bool ok;
        std::u16string text;
    };
    // With its terminator this text takes 260 UTF-16 units and is accepted, while the
    // 300-character one is refused. The exact limit between them is not pinned here.
    const std::u16string text259(259, u'a');
    const Case cases[] = {
        {"plain", REG_SZ, Utf16Bytes(u"C:\\Rec", 1), true, u"C:\\Rec"},
        {"expandable, not expanded", REG_EXPAND_SZ, Utf16Bytes(u"%HOME%", 1), true, u"%HOME%"},
        {"multi text gives its first", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"one\0two", 7), 2), true, u"one"},
        {"empty value", REG_SZ, {}, true, u""},
        {"259 characters", REG_SZ, Utf16Bytes(text259, 1), true, text259},
        {"300 characters", REG_SZ, Utf16Bytes(std::u16string(300, u'a'), 1), false, u""},
        {"no terminator", REG_SZ, Utf16Bytes(u"abc", 0), false, u""},
        {"multi text with one terminator", REG_MULTI_SZ, Utf16Bytes(u"abc", 1), false, u""},
        {"odd byte count", REG_SZ, {0x41, 0, 0}, false, u""},
        {"binary", REG_BINARY, Utf16Bytes(u"abc", 1), false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name is planted for each case, so each value replaces both the type and the
        // data of the one before.
        Plant(u"V", c.type, c.data);
        // A refused read must leave this text alone, which tells a refusal from an accepted empty
        // value: the latter gives 1 and clears it.
        std::u16string got = u"before";
        EXPECT_EQ(m_store.ReadStringValueW(u"V", got), c.ok ? 1 : 0);
        EXPECT_EQ(got, c.ok ? c.text : u"before");
    }
}

TEST_F(RegPersistTest, EightBitTextsAreStoredAsUtf16) {
    m_store.WriteStringValueA(u"Proxy", "h\xC3\xB6st");  // UTF-8 "höst"
    std::u16string wide;
    ASSERT_EQ(m_store.ReadStringValueW(u"Proxy", wide), 1);
    EXPECT_EQ(wide, u"h\u00F6st");
    std::string narrow;
    ASSERT_EQ(m_store.ReadStringValueA(u"Proxy", narrow), 1);
    EXPECT_EQ(narrow, "h\xC3\xB6st");
    char small[4];
    // The length goes in as the buffer's size in bytes. In UTF-8 the text is 5 bytes (h, C3 B6, s,
    // t), and 6 with a terminator.
    DWORD length = sizeof(small);
    EXPECT_EQ(m_store.ReadStringValueA(u"Proxy", small, &length), 0);  // 4 characters do not fit 4 bytes
}

TEST_F(RegPersistTest, PasswordsAreEncipheredInBlocks) {
    m_store.WritePassword(u"Pwd", "nine-char");
    unsigned char raw[64];
    DWORD size = sizeof(raw);
    ASSERT_EQ(m_store.ReadBinaryValue(u"Pwd", raw, &size), 1);
    // Nine characters are stored as 16 bytes, so the stored size does not give the password's
    // exact length.
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 9).find("nine"), std::string::npos);
    // The stored bytes are the password cipher's output with the built-in key.
    const std::vector<unsigned char> expected = CPasswordCipher().Encipher("nine-char");
    EXPECT_EQ(std::vector<unsigned char>(raw, raw + size), expected);
    std::string back;
    ASSERT_EQ(m_store.ReadPassword(u"Pwd", back), 1);
    EXPECT_EQ(back, "nine-char");

    m_store.WritePassword(u"Empty", "");
    // ReadBinaryValue takes the capacity and gives back the count through the same variable. After
    // the read above it holds 16, so it is set to the full buffer again.
    size = sizeof(raw);
    ASSERT_EQ(m_store.ReadBinaryValue(u"Empty", raw, &size), 1);
    EXPECT_EQ(size, 0u);

    // A text value under the name is not a password this store wrote.
    m_store.WriteStringValueW(u"Plain", u"secret");
    EXPECT_EQ(m_store.ReadPassword(u"Plain", back), 0);
    EXPECT_EQ(back, "nine-char");

    // Too long to fit: nothing readable is left behind.
    m_store.WritePassword(u"Pwd", std::string(300, 'p').c_str());
    // The read succeeds with an empty text, so the overlong write also replaced the earlier
    // "nine-char" and did not leave an outdated password in place.
    ASSERT_EQ(m_store.ReadPassword(u"Pwd", back), 1);
    EXPECT_EQ(back, "");
}

TEST_F(RegPersistTest, AnotherPasswordKeyReadsOtherBytes) {
    m_store.WritePassword(u"Pwd", "secret");
    CRegPersist other;
    ASSERT_TRUE(other.SetPasswordKeyText("00112233445566778899AABBCCDDEEFF"));
    // The refused text must not bring back the built-in key. If it did, the read of "Pwd" below
    // would give "secret".
    EXPECT_FALSE(other.SetPasswordKeyText("not-a-key"));
    other.Init(u"Velmora", u"VelmoraDesktop");
    m_store.CloseKey();
    ASSERT_EQ(other.OpenKey(u"Test"), 1);
    std::string back;
    // The result is left unchecked because deciphering with the wrong key may either fail or give
    // other bytes. Both pass, as long as the text is not "secret".
    other.ReadPassword(u"Pwd", back);
    EXPECT_NE(back, "secret");
    other.WritePassword(u"Pwd2", "secret");
    ASSERT_EQ(other.ReadPassword(u"Pwd2", back), 1);
    EXPECT_EQ(back, "secret");
}

TEST_F(RegPersistTest, KeysOpenOnlyWhenPresentAndCopiesTakeTheKey) {
    CRegPersist reader;
    reader.Init(u"Velmora", u"VelmoraDesktop");
    // OpenKey never creates: a missing key and a null name both give 0, and the same store can
    // still open an existing key afterwards.
    EXPECT_EQ(reader.OpenKey(u"Nowhere"), 0);
    EXPECT_EQ(reader.OpenKey(nullptr), 0);
    EXPECT_EQ(reader.OpenKey(u"Test"), 1);
    // Copying hands the open key over, so one object at a time holds it. The source has to open a
    // key again before further use.
    CRegPersist copy(reader);
    EXPECT_FALSE(reader.IsKeyOpen());
    EXPECT_TRUE(copy.IsKeyOpen());

    CRegPersist unplaced;  // no location yet: nothing is created
    EXPECT_EQ(unplaced.CreateKey(u"System"), 0);
    CRegPersist longName;
    // At 200 and 60 characters each name is within the registry's 255 for a single key name.
    // Joined as SOFTWARE\g...\p...\System they make 277, so it is the whole path that is refused.
    longName.Init(std::u16string(200, u'g').c_str(), std::u16string(60, u'p').c_str());
    EXPECT_EQ(longName.CreateKey(u"System"), 0);
}

TEST_F(ConfigTest, XmlStoreCreatesItsFileOnClose) {
    const std::u16string path = configtest::U16((m_root / "config.xml").string());
    {
        CXmlPersist store(path);
        // The XML store finds its place through the constructor's path, so Init gets no names
        // here. It succeeds although the file does not exist yet.
        ASSERT_EQ(store.Init(nullptr, nullptr), 1);
        ASSERT_EQ(store.CreateKey(u"Login"), 1);
        store.WriteStringValueW(u"LastUserName", u"J\u00FCrgen");
        store.WriteNumberValue(u"SavePwd", 1);
        store.WritePassword(u"UserPwd", "pa<ss>");
        store.CloseKey();
    }
    // The file is read after both CloseKey and the destructor have run, so nothing the store still
    // held back can be missing.
    const std::string text = configtest::ReadFile(m_root / "config.xml");
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Root>"), std::string::npos);
    EXPECT_NE(text.find("<LastUserName>J\xC3\xBCrgen</LastUserName>"), std::string::npos) << text;
    EXPECT_EQ(text.find("pa<ss>"), std::string::npos);
    // XML would write the password's angle brackets as entities, so a clear-text password could
    // slip past the search for the raw form alone.
    EXPECT_EQ(text.find("pa&lt;ss&gt;"), std::string::npos);

    CXmlPersist again(path);
    ASSERT_EQ(again.Init(nullptr, nullptr), 1);
    EXPECT_EQ(again.OpenKey(u"Missing"), 0);
    ASSERT_EQ(again.OpenKey(u"Login"), 1);
    std::u16string name;
    ASSERT_EQ(again.ReadStringValueW(u"LastUserName", name), 1);
    EXPECT_EQ(name, u"J\u00FCrgen");
    DWORD save = 0;
    ASSERT_EQ(again.ReadNumberValue(u"SavePwd", save), 1);
    EXPECT_EQ(save, 1u);
    std::string pwd;
    ASSERT_EQ(again.ReadPassword(u"UserPwd", pwd), 1);
    EXPECT_EQ(pwd, "pa<ss>");
    unsigned char raw[8];
    DWORD length = sizeof(raw);
    EXPECT_EQ(again.ReadBinaryValue(u"UserPwd", raw, &length), 0);
    // Names that are not plain element names are refused.
    EXPECT_EQ(again.CreateKey(u"a b"), 0);
}

// Password text that is not the cipher's output is returned as it stands. The registry store
// differs: there a text value under a password's name is refused.
TEST_F(ConfigTest, XmlStoreReadsPlainPasswordsOfOlderFiles) {
    configtest::WriteFile(m_root / "config.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Login><UserPwd>old</UserPwd>"
                          "<Count>12x</Count></Login></Root>");
    CXmlPersist store(configtest::U16((m_root / "config.xml").string()));
    ASSERT_EQ(store.Init(nullptr, nullptr), 1);
    ASSERT_EQ(store.OpenKey(u"Login"), 1);
    std::string pwd;
    ASSERT_EQ(store.ReadPassword(u"UserPwd", pwd), 1);
    EXPECT_EQ(pwd, "old");
    DWORD count = 5;
    // The whole text must be a number: "12x" is refused, not read as 12, and the preset 5 stays.
    EXPECT_EQ(store.ReadNumberValue(u"Count", count), 0);
    EXPECT_EQ(count, 5u);
}

// A settings file ending inside a UTF-8 sequence is damaged: the store starts
// afresh, and nothing past the file's bytes is read. The whole sequence reads
// back.
TEST_F(ConfigTest, XmlStoreTakesAFileCutInsideUtf8AsDamaged) {
    // The cut falls once inside an element's text and once inside an element's name, since a
    // parser scans the two separately.
    const std::string places[] = {"<Root><Login><Name>abc", "<Root><Login><Name"};
    for (const std::string& head : places) {
        for (const cututf8::Tail& tail : cututf8::Tails()) {
            // The first head ends in "abc" and the second in "Name", so the last character tells
            // which one is in use.
            const bool named = head.back() != 'c';
            // A clean tail ends the name with the euro sign, bytes E2 82 AC, so the closing tag
            // must carry the same bytes to match.
            const std::string close = named ? ">abc</Name\xE2\x82\xAC></Login></Root>" : "</Name></Login></Root>";
            // A cut tail gets no closing tags, so the file's last byte lies inside the sequence.
            configtest::WriteFile(m_root / "config.xml", head + tail.bytes + (tail.clean ? close : std::string()));
            CXmlPersist store(configtest::U16((m_root / "config.xml").string()));
            // Init reports success for a damaged file too. The damage shows only in the missing
            // "Login" key.
            ASSERT_EQ(store.Init(nullptr, nullptr), 1);
            EXPECT_EQ(store.OpenKey(u"Login"), tail.clean ? 1 : 0) << head << ", " << tail.what;
            if (!tail.clean || named) continue;
            std::u16string name;
            ASSERT_EQ(store.ReadStringValueW(u"Name", name), 1);
            EXPECT_EQ(name, u"abc\u20AC");
        }
    }
}

}  // namespace
