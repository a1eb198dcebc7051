// Session cipher settings from the per-user store: what is read, what falls
// back to the defaults, and how a start applies them. These cases write the
// store, so each process gets one of its own in a temporary folder: cases
// that run side by side do not see each other's values.
#include "securitysettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "linkbytes.h"
#include "platform/registry.h"
#include "scriptedserver.h"
#include "sessionclient.h"
#include "sessionsecurity.h"
#include "sessionsecurityaesecb.h"
#include "support/scratchpath.h"

namespace {

// Googletest runs SetUp once before the first test and TearDown once after the last, so the tests
// of one process share a single store root. Values left by one test would therefore be seen by the
// next, which is why the fixture below clears them.
class TemporaryRegistry : public ::testing::Environment {
public:
    void SetUp() override {
        m_root = testsupport::MakeScratchDir("velmora-kvlink-test");
        // A fatal assertion returns from SetUp, so the store is never pointed at an empty path
        // when no folder could be made.
        ASSERT_FALSE(m_root.empty());
        platform::SetRegistryRoot(m_root.string());
    }
    void TearDown() override {
        platform::SetRegistryRoot("");
        // With an error_code, remove_all reports a failed deletion there instead of throwing, so
        // leftovers on disk do not fail the run.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

private:
    std::filesystem::path m_root;
};

// Googletest takes ownership of the environment and deletes it. Registering from a namespace-scope
// initialiser puts it in place before main runs the tests; the pointer itself is not needed again.
[[maybe_unused]] ::testing::Environment* const g_registry = ::testing::AddGlobalTestEnvironment(new TemporaryRegistry);

// The start test expects AES under this key to turn kFipsPlain into kFipsCipher, so the three
// arrays can only be changed together.
const BYTE kFipsKey[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                           0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
const BYTE kFipsPlain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
const BYTE kFipsCipher[16] = {0x69, 0xC4, 0xE0, 0xD8, 0x6A, 0x7B, 0x04, 0x30,
                              0xD8, 0xCD, 0xB7, 0x80, 0x70, 0xB4, 0xC5, 0x5A};

// Type and bytes are given separately so that a case can store a mismatch, such as a REG_SZ of
// four bytes or a REG_BINARY where a number belongs.
struct Value {
    const char16_t* name;
    DWORD type;
    Bytes data;
};

// Copies the number in the host's byte order, always as four bytes; on a little-endian machine
// Dword(5) gives 05 00 00 00.
Bytes Dword(DWORD v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

class SecuritySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink holds a pointer to this fixture, so TearDown has to take it out before the
        // object is destroyed.
        kvlink::SetTraceSink([this](int, const char*, const std::string& text) { m_trace += text; });
        Clear();
    }
    void TearDown() override {
        Clear();
        kvlink::SetTraceSink(nullptr);
        // Back to the built-in values for the tests that follow.
        ConfigureSessionSecurity(kDefaultSessionXorMask, kDefaultSessionAesKey);
    }

    // A key that cannot be opened ends the call quietly. Delete results are ignored because a test
    // may have stored only some of the values.
    static void Clear() {
        platform::HKEY key = nullptr;
        if (platform::RegOpenKeyExW(platform::HKEY_CURRENT_USER, kSessionSecurityKeyPath, platform::KEY_ALL_ACCESS,
                                    &key) != platform::ERROR_SUCCESS)
            return;
        for (const char16_t* name : {u"SessionXorMask", u"SessionAesKey", u"MinSessionSecurity"})
            platform::RegDeleteValueW(key, name);
        platform::RegCloseKey(key);
    }
    // The key is created even for an empty list, so "nothing stored" exercises a key that exists
    // without values. A failed assertion leaves only this function, not the calling test.
    static void Store(const std::vector<Value>& values) {
        platform::HKEY key = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExW(platform::HKEY_CURRENT_USER, kSessionSecurityKeyPath,
                                            platform::KEY_ALL_ACCESS, &key, nullptr),
                  platform::ERROR_SUCCESS);
        for (const Value& v : values)
            ASSERT_EQ(platform::RegSetValueExW(key, v.name, v.type, v.data.data(), static_cast<DWORD>(v.data.size())),
                      platform::ERROR_SUCCESS);
        platform::RegCloseKey(key);
    }
    static void StoreCustom(BYTE minimum) {
        Store({{u"SessionXorMask", platform::REG_DWORD, Dword(0x11223344u)},
               {u"SessionAesKey", platform::REG_BINARY, Bytes(kFipsKey, kFipsKey + 16)},
               {u"MinSessionSecurity", platform::REG_DWORD, Dword(minimum)}});
    }

    std::string m_trace;
};

TEST_F(SecuritySettingsTest, StoredValuesReplaceTheDefaultsAndInvalidOnesAreIgnored) {
    const SessionSecuritySettings defaults = DefaultSessionSecuritySettings();
    EXPECT_EQ(defaults.xorMask, kDefaultSessionXorMask);
    EXPECT_EQ(0, std::memcmp(defaults.aesKey, kDefaultSessionAesKey, 16));
    EXPECT_EQ(defaults.minSecurityKind, 0);

    const Bytes fips(kFipsKey, kFipsKey + 16);
    // Each value is judged on its own: in the last case the 17-byte key falls back to the default
    // while the minimum of 1 beside it is taken. A key counts only at exactly 16 bytes, and a
    // minimum of 3 becomes 0 rather than being clamped to 2.
    struct Case {
        const char* what;
        std::vector<Value> values;
        DWORD mask;
        const BYTE* key;
        BYTE minimum;
    } cases[] = {
        {"nothing stored", {}, kDefaultSessionXorMask, kDefaultSessionAesKey, 0},
        {"all three",
         {{u"SessionXorMask", platform::REG_DWORD, Dword(0x11223344u)},
          {u"SessionAesKey", platform::REG_BINARY, fips},
          {u"MinSessionSecurity", platform::REG_DWORD, Dword(2)}},
         0x11223344u,
         kFipsKey,
         2},
        {"names in another case",
         {{u"sessionxormask", platform::REG_DWORD, Dword(7)}, {u"SESSIONAESKEY", platform::REG_BINARY, fips}},
         7,
         kFipsKey,
         0},
        {"mask as text, key too short, minimum too high",
         {{u"SessionXorMask", platform::REG_SZ, Bytes{'1', 0, 0, 0}},
          {u"SessionAesKey", platform::REG_BINARY, Bytes(fips.begin(), fips.begin() + 15)},
          {u"MinSessionSecurity", platform::REG_DWORD, Dword(3)}},
         kDefaultSessionXorMask,
         kDefaultSessionAesKey,
         0},
        {"mask of 8 bytes, key as a number, minimum as binary",
         {{u"SessionXorMask", platform::REG_BINARY, Bytes(8, 1)},
          {u"SessionAesKey", platform::REG_DWORD, Dword(5)},
          {u"MinSessionSecurity", platform::REG_BINARY, Dword(1)}},
         kDefaultSessionXorMask,
         kDefaultSessionAesKey,
         0},
        {"key of 17 bytes, minimum 1",
         {{u"SessionAesKey", platform::REG_BINARY, Bytes(17, 9)},
          {u"MinSessionSecurity", platform::REG_DWORD, Dword(1)}},
         kDefaultSessionXorMask,
         kDefaultSessionAesKey,
         1},
    };
    for (const Case& c : cases) {
        // Without this, values of the case before would show through: "names in another case"
        // stores no minimum and expects 0, although the previous case stored 2.
        Clear();
        Store(c.values);
        const SessionSecuritySettings s = ReadSessionSecuritySettings();
        EXPECT_EQ(s.xorMask, c.mask) << c.what;
        EXPECT_EQ(0, std::memcmp(s.aesKey, c.key, 16)) << c.what;
        EXPECT_EQ(s.minSecurityKind, c.minimum) << c.what;
    }
    // Ignored values are named in the trace; no value is ever written there.
    EXPECT_NE(m_trace.find("SessionAesKey"), std::string::npos);
    // The stored mask as hex digits and in decimal (0x11223344 is 287454020), the first key bytes
    // as hex, and the start of the mask with its prefix.
    for (const char* secret : {"11223344", "287454020", "000102030405", "0x11"})
        EXPECT_EQ(m_trace.find(secret), std::string::npos) << secret;
    // Looks for the key as raw bytes, leaving out its leading zero so that a copy that lost that
    // byte is found too.
    EXPECT_EQ(m_trace.find(std::string(reinterpret_cast<const char*>(kFipsKey + 1), 15)), std::string::npos);
}

TEST_F(SecuritySettingsTest, StartConfiguresTheCiphersOnlyWhileNoOtherManagerRuns) {
    // Has to come before the first SessionClient, because the start is what reads the store.
    StoreCustom(SESSION_SECURITY_AES);
    IComponentFactory* host = MakeHost();
    ASSERT_NE(host, nullptr);
    // AES output for a 16-byte block takes 17 bytes, with the cipher block beginning at out + 1;
    // XOR output keeps its length of 4.
    BYTE out[17];
    {
        SessionClient first(host, nullptr);
        const BYTE word[4] = {0xA0, 0xB0, 0xC0, 0xD0};
        ASSERT_TRUE(GetSessionSecurity(SESSION_SECURITY_XOR)->Encrypt(word, 4, nullptr, out, 4, nullptr));
        // The mask applies from its most significant byte: 0xA0 ^ 0x11 = 0xB1, then 0x92, 0xF3 and
        // 0x94.
        EXPECT_EQ(Bytes(out, out + 4), (Bytes{0xA0 ^ 0x11, 0xB0 ^ 0x22, 0xC0 ^ 0x33, 0xD0 ^ 0x44}));
        ASSERT_TRUE(GetSessionSecurity(SESSION_SECURITY_AES)->Encrypt(kFipsPlain, 16, nullptr, out, 17, nullptr));
        EXPECT_EQ(Bytes(out + 1, out + 17), Bytes(kFipsCipher, kFipsCipher + 16));

        // A server that can only offer less than the stored minimum is refused.
        scripted::Server weak([](const scripted::Request& r) {
            // The requester's id goes back as the destination. The result is 0, so the refusal
            // comes from the client's own minimum and not from the server.
            return std::vector<scripted::Bytes>{scripted::Response(r.srcSessionId, 0, SESSION_SECURITY_XOR, 500)};
        });
        const WORD id = first.Connect(weak.Link());
        ASSERT_TRUE(first.WaitEvent(id, SESSION_EVENT_CREATE_FAILED));

        // A second manager started beside the first leaves the shared ciphers
        // alone (sessions of the first may be using them) but takes its own
        // minimum.
        Clear();
        SessionClient second(host, nullptr);
        // The store is empty by now, so a second start that reconfigured the ciphers would encrypt
        // with the built-in key and miss kFipsCipher.
        ASSERT_TRUE(GetSessionSecurity(SESSION_SECURITY_AES)->Encrypt(kFipsPlain, 16, nullptr, out, 17, nullptr));
        EXPECT_EQ(Bytes(out + 1, out + 17), Bytes(kFipsCipher, kFipsCipher + 16));
        // The same XOR offer that failed for the first client is accepted here, as an empty store
        // gives a minimum of 0.
        const WORD taken = second.Connect(weak.Link());
        ASSERT_TRUE(second.WaitEvent(taken, SESSION_EVENT_CREATED));
    }
    // With no manager left, the next start reads the store again: now empty,
    // so the built-in values come back.
    {
        // Both earlier clients ended with the block above, which is what lets this start configure
        // the ciphers again.
        SessionClient again(host, nullptr);
        const BYTE plain[16] = {};
        BYTE expected[17];
        // A separate cipher object built straight from the default key supplies the expected
        // bytes, so all 17 can be compared, the first included.
        CSessionSecurityAesEcb builtIn(kDefaultSessionAesKey);
        ASSERT_TRUE(builtIn.Encrypt(plain, 16, nullptr, expected, 17, nullptr));
        ASSERT_TRUE(GetSessionSecurity(SESSION_SECURITY_AES)->Encrypt(plain, 16, nullptr, out, 17, nullptr));
        EXPECT_EQ(Bytes(out, out + 17), Bytes(expected, expected + 17));
        ASSERT_TRUE(GetSessionSecurity(SESSION_SECURITY_XOR)->Encrypt(plain, 4, nullptr, out, 4, nullptr));
        // Zeros XORed with the mask give the mask itself, so these are the bytes of the built-in
        // mask, most significant first.
        EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x6B, 0x1D, 0x3A, 0x57}));
    }
    // Comes after the last client is gone, since each of them was constructed with this host.
    host->Release();
}

}  // namespace
