// The trace records the message processor writes to the core's trace logger,
// and that nothing is written while no logger is kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "conference/confeventcallback.h"
#include "conference/confmsgprocessor.h"
#include "config/testtracelogger.h"
#include "fakesessionmanager.h"

namespace {

// Notes how many records existed when the leave was delivered.
struct LeaveCallback : IConfEventCallback {
    // Set by each test before delivery, since each one counts records in its own factory; calling
    // it unset would throw.
    std::function<size_t()> recordCount;
    std::vector<size_t> seen;
    // The count is taken while the callback runs. Taken afterwards, it could not tell whether the
    // record or the call came first.
    void OnUserLeave(DWORD) override { seen.push_back(recordCount()); }
};

class ProcessorTraceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(1, m_processor.Init(&m_manager)); }

    // Sends two messages, which give two records in this order when a logger exists. The password
    // is set so that a test can look for it in the records.
    void LoginAndTalk() {
        OldClientConfig config;
        config.ClientType = 1;
        config.TerminalType = 2;
        config.RoomAppID = 11;
        config.ProductID = u"KVS001";
        LoginParam login;
        login.UserLoginType = 4;
        login.LastUserName = u"张三";
        login.UserPwd = "s3cret-pw";
        m_processor.WriteFrontRoomLoginReq2(123456, config, login);
        m_processor.WriteUserPrivateTalkState(0xFFFFFFFEu, 8, 1);
    }

    void Deliver(const std::string& xml, IConfMsgReadCallback& callback) {
        const std::vector<BYTE> frame = PeerFrame(xml);
        m_processor.ProcessMsg(frame.data(), static_cast<DWORD>(frame.size()), &callback);
    }

    FakeSessionManager m_manager;
    CConfMsgProcessor m_processor;
};

TEST_F(ProcessorTraceTest, RecordsReachTheCoreLogger) {
    ScopedCoreTrace trace;
    ASSERT_EQ(S_OK, trace.Result());
    LoginAndTalk();
    LeaveCallback callback;
    callback.recordCount = [&] { return trace.Factory().Records().size(); };
    // The id is read as unsigned, so -3 is traced as 4294967293. The private talk record prints
    // its user id signed, turning 0xFFFFFFFE into -2.
    Deliver("<cmd id=\"6605\"><UserID val=\"-3\" /></cmd>", callback);
    Deliver("<cmd id=\"6605\" />", callback);  // nobody named: no record, no call

    const auto records = trace.Factory().Records();
    // Two writes and one named leave make three; the checks below index up to 2.
    ASSERT_EQ(3u, records.size()) << trace.Factory().AllText();
    for (const auto& r : records) {
        EXPECT_EQ("VavirudAvov", r.module);
        EXPECT_EQ(3, r.level);
        EXPECT_EQ(std::string::npos, r.text.find("s3cret-pw")) << r.text;
    }
    EXPECT_EQ(
        "WriteFrontRoomLoginReq2 ClientType:1,TerminalType:2,UserType:1,AppType:11,UserLoginType:4,"
        "UserName:张三,ProductName:KVS001,LoginRoomId:123456\n",
        records[0].text);
    EXPECT_EQ("<CConfMsgProcessor::WriteUserPrivateTalkState> dwUserID=-2, dwDstUserID=8, bState=1 \r\n",
              records[1].text);
    EXPECT_EQ("CConfMsgProcessor::ProcessMsg recive userleave msg msgid=6605, userid=4294967293 \r\n", records[2].text);
    // One entry shows that the leave without a user made no call; its value 3 shows that the
    // leave's own record was already written.
    EXPECT_EQ(std::vector<size_t>{3}, callback.seen) << "the record comes before the call";
    EXPECT_EQ(2u, m_manager.sent.size());
}

TEST_F(ProcessorTraceTest, NothingIsWrittenWithoutALogger) {
    TestTraceFactory factory;
    // The logger is created and released at once, while the factory lives on and would still show
    // any record written later.
    ASSERT_EQ(S_OK, CreateCoreTraceLogger(&factory));
    EXPECT_EQ(0, ReleaseCoreTraceLogger());
    LoginAndTalk();
    LeaveCallback callback;
    callback.recordCount = [&] { return factory.Records().size(); };
    Deliver("<cmd id=\"6605\"><UserID val=\"5\" /></cmd>", callback);
    // The leave was delivered once, with no record before it.
    EXPECT_EQ(std::vector<size_t>{0}, callback.seen);
    EXPECT_TRUE(factory.Records().empty()) << factory.AllText();
    EXPECT_EQ(2u, m_manager.sent.size()) << "the messages go out all the same";
}

}  // namespace
