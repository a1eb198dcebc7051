// The module's trace binding to the host's logging service and its named
// trace logger.
#include "sdk/tracelog.h"

#include <gtest/gtest.h>

#include "nexel32/ilogservice.h"
#include "nexel32/testhost.h"

namespace {

// A host object without a logging service.
class BareHost final : public IUnknown {
public:
    // Refuses every interface, so a bind to this host gets as far as asking for the logging
    // service and ends in E_NOINTERFACE.
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The tests keep this object on the stack, so the counts are fixed and no release deletes it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// The binding and the named logger belong to the module, not to the fixture, so they would carry
// over into the next test. TearDown drops both while m_host still exists.
class TraceBindingTest : public ::testing::Test {
protected:
    void SetUp() override { FRAMEWORKSDK::UnbindTraceLogger(); }
    void TearDown() override {
        FRAMEWORKSDK::UnbindTraceLogger();
        FRAMEWORKSDK::ReleaseTraceLogger();
    }
    TestHost m_host;
};

TEST_F(TraceBindingTest, BindResults) {
    BareHost bare;
    struct Case {
        const char* what;
        IUnknown* host;
        const char* name;
        HRESULT expected;
    } cases[] = {
        {"null host", nullptr, "Kvlink32", E_FAIL},
        {"null name", m_host.factory(), nullptr, E_FAIL},
        {"no logging service", &bare, "Kvlink32", E_NOINTERFACE},
        {"name refused", m_host.factory(), "", E_INVALIDARG},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, FRAMEWORKSDK::BindTraceLogger(c.host, c.name, 1)) << c.what;
        EXPECT_FALSE(FRAMEWORKSDK::IsTraceLoggerBound()) << c.what;
    }
    EXPECT_EQ(S_OK, FRAMEWORKSDK::BindTraceLogger(m_host.factory(), "Kvlink32", 1));
    // One binding at a time: a second is refused, even under another name, until the first is
    // dropped.
    EXPECT_EQ(E_FAIL, FRAMEWORKSDK::BindTraceLogger(m_host.factory(), "Other", 1));
    EXPECT_EQ(0, FRAMEWORKSDK::UnbindTraceLogger());
    // Unbinding with nothing bound is allowed and returns 0 as well.
    EXPECT_EQ(0, FRAMEWORKSDK::UnbindTraceLogger());
}

TEST_F(TraceBindingTest, RecordsFollowTheModuleLevel) {
    // Tracing before a bind is allowed; the record is simply lost.
    KV_TRACE(2, "sessionmanager/wsession", "unbound %d\n", 1);
    EXPECT_TRUE(m_host.Lines().empty());

    ASSERT_EQ(S_OK, FRAMEWORKSDK::BindTraceLogger(m_host.factory(), "Kvlink32", 1));
    ILogService* log = m_host.Query<ILogService>(IID_ILogService);
    ASSERT_NE(nullptr, log);
    log->SetModuleLevel("Kvlink32", 3);
    EXPECT_FALSE(FRAMEWORKSDK::TraceEnabled(2));
    EXPECT_TRUE(FRAMEWORKSDK::TraceEnabled(4));
    for (int level : {2, 3, 4}) {
        // The three records carry the line numbers 12, 13 and 14. Level 2 is below the module
        // level 3 and is dropped, so the first line kept is level 3 with number 13.
        FRAMEWORKSDK::TraceWrite(level, "sessionmanager/security", 10 + level, "AES-ECB: dwOutLen = %u.\n", 16u);
    }
    auto lines = m_host.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(3, lines[0].level);
    EXPECT_EQ(4, lines[1].level);
    EXPECT_EQ("Kvlink32", lines[0].module);
    EXPECT_EQ("sessionmanager/security", lines[0].source);
    EXPECT_EQ(13, lines[0].line);
    // The final newline of the format is not part of the stored text.
    EXPECT_EQ("AES-ECB: dwOutLen = 16.", lines[0].text);

    FRAMEWORKSDK::UnbindTraceLogger();
    FRAMEWORKSDK::TraceWrite(4, "sessionmanager/security", 1, "after\n");
    EXPECT_EQ(2u, m_host.Lines().size());
    log->Release();
}

TEST_F(TraceBindingTest, NamedTraceLoggerIsMadeOncePerModule) {
    FRAMEWORKSDK::TraceLog("nothing bound %d\n", 1);
    EXPECT_EQ(E_FAIL, FRAMEWORKSDK::CreateTraceLogger(nullptr, u"VavirudAvov", 3, 2));
    BareHost bare;
    EXPECT_EQ(E_NOINTERFACE, FRAMEWORKSDK::CreateTraceLogger(&bare, u"VavirudAvov", 3, 2));

    ASSERT_EQ(S_OK, FRAMEWORKSDK::CreateTraceLogger(m_host.factory(), u"VavirudAvov", 3, 2));
    ITraceLogger* first = FRAMEWORKSDK::GetTraceLogger();
    ASSERT_NE(nullptr, first);
    // The call returns 0 but makes nothing new: the first logger stays, and later lines still
    // carry its name, not "Other".
    EXPECT_EQ(0, FRAMEWORKSDK::CreateTraceLogger(m_host.factory(), u"Other", 3, 2));
    EXPECT_EQ(first, FRAMEWORKSDK::GetTraceLogger());

    FRAMEWORKSDK::TraceLog(u"Session Created,SessionID = %d,%s.\n", 7, u"\u4f1a\u8bae");
    FRAMEWORKSDK::TraceLog("%s recive userleave msg msgid=%d\n", "CConfMsgProcessor::ProcessMsg", 6605);
    auto lines = m_host.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("VavirudAvov", lines[0].module);
    EXPECT_EQ(3, lines[0].level);
    // The UTF-16 text arrives as UTF-8: the two characters of the last argument become six bytes.
    EXPECT_EQ("Session Created,SessionID = 7,\xE4\xBC\x9A\xE8\xAE\xAE.", lines[0].text);
    EXPECT_EQ("CConfMsgProcessor::ProcessMsg recive userleave msg msgid=6605", lines[1].text);

    EXPECT_EQ(0, FRAMEWORKSDK::ReleaseTraceLogger());
    EXPECT_EQ(nullptr, FRAMEWORKSDK::GetTraceLogger());
    FRAMEWORKSDK::TraceLog("gone\n");
    // With the logger released, TraceLog writes nothing, so the count stays at 2.
    EXPECT_EQ(2u, m_host.Lines().size());
}

}  // namespace
