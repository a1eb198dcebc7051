// Result codes as sentences: every row of the four tables, the range split
// of ErrorCodeToMsg, the trace records of unknown codes, and a translated
// text that is empty.
#include "shell/vlerrormessage.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "nexel32/host.h"
#include "shell/frameworkhostloader.h"
#include "shelltestenv.h"

namespace {

// The code is wide enough for the casts to int and to unsigned that the tests apply to it; the
// text is UTF-8 and passes through U() before comparing.
struct Case {
    long long code;
    const char* text;
};

// Binds the program's trace logger to an in-process host and keeps what is
// written (the host stores a record without its final line feed).
class ErrorMessageTest : public ::testing::Test {
protected:
    // Runs once for the suite. The provider comes last, after the logger is bound to the host, so
    // the shell is handed a logger that already writes into the sink below.
    static void SetUpTestSuite() {
        // The table translates one key with an empty text and one with a
        // real text; every other key falls back to its default.
        shelltest::useTable(QStringLiteral("errtest"),
                            "\"VL10308\" = \"\";\n\"VL10349\" = \"No such user\";\n\"VL10166\" = \"\";\n");
        nexel32::HostOptions options;
        // The lambda captures nothing: it reaches only static members, which outlive the single
        // test objects. lastLine() takes the same mutex.
        options.logSink = [](const nexel32::LogLine& line) {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_lines.push_back(line.text);
        };
        ASSERT_EQ(nexel32::CreateComponentFactory(options, &s_factory), S_OK);
        ASSERT_EQ(bindTraceLogger(s_factory, u"VelmoraDesktop", 3, 2), S_OK);
        ShellServices::setTraceLoggerProvider([] { return traceLogger(); });
    }
    // Undoes the setup in reverse: the shell loses its provider before the logger is released, and
    // the factory goes last. It can be null here when creating it failed.
    static void TearDownTestSuite() {
        ShellServices::setTraceLoggerProvider(nullptr);
        releaseTraceLogger();
        if (s_factory) s_factory->Release();
        s_factory = nullptr;
    }
    // The records pile up over the suite, so each test starts from an empty list; otherwise the
    // checks for "nothing traced" would see the records of earlier tests.
    void SetUp() override { lines().clear(); }
    static std::vector<std::string>& lines() { return s_lines; }
    // Returns a copy made under the lock. With no record it gives an empty string, so a missing
    // trace shows up as a failed comparison.
    static std::string lastLine() {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_lines.empty() ? std::string() : s_lines.back();
    }

    static IComponentFactory* s_factory;
    static std::mutex s_mutex;
    static std::vector<std::string> s_lines;
};

IComponentFactory* ErrorMessageTest::s_factory = nullptr;
std::mutex ErrorMessageTest::s_mutex;
std::vector<std::string> ErrorMessageTest::s_lines;

using shelltest::U;

TEST_F(ErrorMessageTest, ProtocolResultsGiveTheirSentence) {
    const Case cases[] = {
        {4097, "发生未知错误!"},
        {4099, "服务器发生异常!"},  // translated text empty: the default
        {4101, "No such user"},
        {4103, "访问被拒绝!"},
        {4105, "系统正在维护，暂停服务！"},
        {4106, "系统访问人数过多，请稍后再登录！"},
        {8193, "未找到指定的文件!"},
        {8197, "文件正在上传中,不允许同时上传同一文件!"},
        {8198, "上传的文件超过了允许的大小!"},
        {8449, "用户密码错误!"},
        {8450, "无效的会议室号!"},
        {8451, "会议室人数已满!"},
        {8452, "应用类型不匹配!"},
        {8453, "服务器发生异常!"},
        {8455, "服务器人数已满!"},
        {8456, "用户重复进入同一个房间"},
        {8457, "会议室密码错误!"},
        {8458, "会议室已锁定!"},
        {8459, "会议室已过期!"},
        {8460, "会议室已关闭!"},
        {8461, "主持人拒绝用户进入锁定房间"},
        {8462, "用户被列入黑名单，禁止进入锁定房间"},
        {8464, "服务器未启动"},
        {8468, "申请主席失败，请确认主席密码是否正确！"},
        {8469, "该会议室号不存在，请重新输入！"},
        {8470, "访问被拒绝，只允许以用户名密码方式登录"},
        {8471, "当前会议不允许申请主席！"},
        {8472, "会议还未开始，请稍候进入"},
        {8474, "请输入有效的电子邮件地址"},
    };
    // Each code is asked for directly and through ErrorCodeToMsg, which shows that the range split
    // hands all these codes, from 4097 up, to the protocol table.
    for (const Case& c : cases) {
        EXPECT_EQ(VLErrorMessage::ProtocolResultToMsg(static_cast<int>(c.code)), U(c.text)) << c.code;
        EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(static_cast<unsigned>(c.code)), U(c.text)) << c.code;
    }
    EXPECT_TRUE(lines().empty());
}

TEST_F(ErrorMessageTest, UnknownProtocolResultsAreGenericAndTraced) {
    EXPECT_EQ(VLErrorMessage::ProtocolResultToMsg(0), QString());
    // Both codes are gaps between known rows: 4100 lies between 4099 and 4101, 8454 between 8453
    // and 8455. The record prints the code in hex without a prefix, so the last one, 8454, appears
    // as 2106.
    for (int code : {4100, 8454}) {
        EXPECT_EQ(VLErrorMessage::ProtocolResultToMsg(code), U("发生异常错误!")) << code;
    }
    EXPECT_EQ(lastLine(), "VLErrorMessage::ProtocolResultToMsg nResult = 2106. an exception error occured.");
    // As a signed int this value would be negative and fall below every range. The record names
    // ProtocolResultToMsg, so the split treats it as a large unsigned code.
    EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(0x80000000u), U("发生异常错误!"));
    EXPECT_EQ(lastLine(), "VLErrorMessage::ProtocolResultToMsg nResult = 80000000. an exception error occured.");
    EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(0xFFFFFFFFu), U("发生异常错误!"));
}

// The known codes are 256 to 258, and zero gives an empty text. 259 is the first one past them and
// is traced as hex 103.
TEST_F(ErrorMessageTest, ClientErrors) {
    EXPECT_EQ(VLErrorMessage::ClientErrorToMsg(0), QString());
    EXPECT_EQ(VLErrorMessage::ClientErrorToMsg(256), U("启动音频采集设备失败,请检查设备是否工作正常!"));
    EXPECT_EQ(VLErrorMessage::ClientErrorToMsg(257), U("启动音频播放设备失败,请检查设备是否工作正常!"));
    EXPECT_EQ(VLErrorMessage::ClientErrorToMsg(258), U("启动视频采集设备失败,请检查设备是否工作正常!"));
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(VLErrorMessage::ClientErrorToMsg(259), U("发生异常错误!"));
    EXPECT_EQ(lastLine(), "VLErrorMessage::ClientErrorToMsg nErrorCode = 103. an exception error occured.");
    // 0x10100 must not alias 0x100.
    EXPECT_EQ(VLErrorMessage::ClientErrorToMsg(0x10100), U("发生异常错误!"));
}

TEST_F(ErrorMessageTest, FileErrors) {
    const Case cases[] = {
        {1, "发生未知错误!"}, {2, "连接到服务器失败!"}, {3, "网络连接被异常关闭!"},         {4, "无法打开指定的文件!"},
        {5, "读取文件出错!"}, {6, "写入文件出错!"},     {7, "上传的文件超过了允许的大小!"}, {8, "访问被拒绝!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VLErrorMessage::FileErrorCodeToMsg(static_cast<int>(c.code)), U(c.text)) << c.code;
    }
    EXPECT_TRUE(lines().empty());
    // Zero is an unknown code for this table, not a success with an empty text. The -1 has to stay
    // last, because the record checked below is its ffffffff.
    for (int code : {9, 0, -1}) {
        EXPECT_EQ(VLErrorMessage::FileErrorCodeToMsg(code), U("发生异常错误")) << code;  // no "!"
    }
    EXPECT_EQ(lastLine(), "VLErrorMessage::FileErrorCodeToMsg dwErrorCode = ffffffff. an exception error occured.");
}

// Walks the borders of the split: zero is answered with an empty text, up to 255 goes to the file
// table, 256 to 4096 to the client table, and 4097 starts the protocol table.
TEST_F(ErrorMessageTest, ErrorCodeRangesPickTheirTable) {
    EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(0), QString());
    EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(7), U("上传的文件超过了允许的大小!"));
    EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(255), U("发生异常错误"));
    EXPECT_EQ(lastLine(), "VLErrorMessage::FileErrorCodeToMsg dwErrorCode = ff. an exception error occured.");
    EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(256), U("启动音频采集设备失败,请检查设备是否工作正常!"));
    EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(4096), U("发生异常错误!"));
    // The client and protocol tables share the same generic sentence, so only the function name in
    // the record proves which of them answered for 4096 (hex 1000).
    EXPECT_EQ(lastLine(), "VLErrorMessage::ClientErrorToMsg nErrorCode = 1000. an exception error occured.");
    EXPECT_EQ(VLErrorMessage::ErrorCodeToMsg(4097), U("发生未知错误!"));
}

TEST_F(ErrorMessageTest, WebServiceResults) {
    const Case cases[] = {
        {1, "管理员ID为空"},
        {2, "企业ID为空"},
        {3, "用户名已存在"},
        {4, "用户名为空"},
        {5, "用户名格式错误"},
        {6, "密码为空"},
        {7, "密码格式错误"},
        {8, "密码不是MD5格式"},
        {9, "昵称不能为空"},
        {10, "昵称格式错误"},
        {21, "不存在该数据信息或操作失败"},
        {22, "登录超时，请重新登录"},
        {23, "登录超时，请重新登录"},
        {46, "请输入有效的电子邮件地址"},
        {59, "你最多只能创建100个会议"},
        {62, "你输入的用户不存在"},
        {63, "账号或者密码错误"},
        {999, "系统错误"},
        {-1, "连接服务器失败,请稍后重试"},
        {-65536, "连接到服务器失败!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VLErrorMessage::WebServiceResultToMsg(static_cast<int>(c.code)), U(c.text)) << c.code;
    }
    // Pairs of result code and the number shown in the text. The distance is not constant (11
    // gives 97, 17 gives 198, 18 and 19 both give 199), so the pairs are listed rather than
    // computed.
    const int numbered[][2] = {{11, 97},  {12, 98},  {13, 99},  {14, 100},  {15, 101}, {16, 102}, {17, 198}, {18, 199},
                               {19, 199}, {20, 231}, {24, 268}, {25, 269},  {26, 270}, {27, 271}, {28, 272}, {29, 273},
                               {30, 274}, {32, 275}, {33, 276}, {34, 277},  {35, 278}, {36, 279}, {37, 280}, {38, 281},
                               {39, 282}, {40, 283}, {41, 284}, {43, 286},  {44, 287}, {45, 288}, {47, 290}, {48, 291},
                               {49, 292}, {50, 293}, {51, 294}, {52, 295},  {53, 296}, {54, 297}, {55, 298}, {56, 299},
                               {57, 300}, {58, 301}, {60, 309}, {997, 303}, {998, 304}};
    for (const auto& n : numbered) {
        EXPECT_EQ(VLErrorMessage::WebServiceResultToMsg(n[0]), QStringLiteral("webservice error%1").arg(n[1])) << n[0];
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(VLErrorMessage::WebServiceResultToMsg(0), QString());
    EXPECT_EQ(VLErrorMessage::WebServiceResultToMsg(70000), U("网络错误"));
    EXPECT_EQ(lastLine(), "VLErrorMessage::WebServiceResultToMsg nResult = 11170. Network error.");
    // 31 and 61 are gaps in the table, -2 sits beside the known -1, and 65535 is the last code
    // before 65536, which counts as a network error. 65535 stays last for the ffff record below.
    for (int code : {31, 61, -2, 65535}) {
        EXPECT_EQ(VLErrorMessage::WebServiceResultToMsg(code), U("发生未知错误!")) << code;
    }
    EXPECT_EQ(lastLine(), "VLErrorMessage::WebServiceResultToMsg nResult = ffff. unknow error.");
}

// Stands outside the fixture, since useTable replaces the current table and ErrorMessageTest sets
// its own only once per suite.
TEST(ErrorMessageLanguage, NumberedWebServiceRowsIgnoreTheLanguage) {
    // Even a table that defines the empty key leaves these rows alone.
    shelltest::useTable(QStringLiteral("errempty"), "\"\" = \"translated\";\n\"VL10400\" = \"Network error\";\n");
    EXPECT_EQ(VLErrorMessage::WebServiceResultToMsg(11), QStringLiteral("webservice error97"));
    // Proves that the new table is in force: this text follows it, while row 11 above stayed as it
    // was.
    EXPECT_EQ(VLErrorMessage::WebServiceResultToMsg(65536), QStringLiteral("Network error"));
}

}  // namespace
