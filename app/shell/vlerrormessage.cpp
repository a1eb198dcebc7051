/*
 * Turns numeric results into translated sentences by searching constant tables, one for each
 * source of codes. ErrorCodeToMsg picks the file, client or protocol table from the size of the
 * code; web-service results overlap those ranges and so have their own entry, which it does not
 * call. A matching row supplies a translation key and a Chinese default, and both go through tr to
 * the language manager. A code without a row is traced and gets a general sentence. The tables are
 * constant, so the calls share no changing state here.
 */
#include "shell/vlerrormessage.h"

#include "shell/cvllanguagemanager.h"
#include "shell/shellservices.h"

namespace {

// One table entry. Several codes may share a key: 0x1003 and 0x2105 both use VL10308.
struct Row {
    int code;
    const char* key;
    const char* text;  // UTF-8
};

// The key is plain ASCII, but the default text is Chinese in UTF-8, so the two need different
// conversions; fromLatin1 on the text would garble it.
QString tr(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}

// Linear search in which the first match wins, so a second row with the same code would never be
// reached. Null means that the code has no row, and each caller then falls back.
const Row* find(const Row* rows, size_t count, int code) {
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].code == code) return &rows[i];
    }
    return nullptr;
}

// Shared by the protocol, client and file fallbacks, each of which passes its own default text.
constexpr const char* kExceptionKey = "VL10166";
constexpr const char* kUnknownKey = "VL10167";
constexpr const char* kUnknownText = "发生未知错误!";

// Every code here lies above 4096 (0x1000), the limit in ErrorCodeToMsg, so each row can be
// reached through it; the lowest, 0x1001, is 4097.
const Row kProtocolRows[] = {
    {0x1001, "VL10167", "发生未知错误!"},
    {0x1003, "VL10308", "服务器发生异常!"},
    {0x1005, "VL10349", "用户不存在!"},
    {0x1007, "VL10436", "访问被拒绝!"},
    {0x1009, "VL10382", "系统正在维护，暂停服务！"},
    {0x100A, "VL10385", "系统访问人数过多，请稍后再登录！"},
    {0x2001, "VL10313", "未找到指定的文件!"},
    {0x2005, "VL10266", "文件正在上传中,不允许同时上传同一文件!"},
    {0x2006, "VL10052", "上传的文件超过了允许的大小!"},
    {0x2101, "VL10355", "用户密码错误!"},
    {0x2102, "VL10272", "无效的会议室号!"},
    {0x2103, "VL10086", "会议室人数已满!"},
    {0x2104, "VL10212", "应用类型不匹配!"},
    {0x2105, "VL10308", "服务器发生异常!"},
    {0x2107, "VL10307", "服务器人数已满!"},
    {0x2108, "VL10357", "用户重复进入同一个房间"},
    {0x2109, "VL10088", "会议室密码错误!"},
    {0x210A, "VL10091", "会议室已锁定!"},
    {0x210B, "VL10090", "会议室已过期!"},
    {0x210C, "VL10089", "会议室已关闭!"},
    {0x210D, "VL10065", "主持人拒绝用户进入锁定房间"},
    {0x210E, "VL10356", "用户被列入黑名单，禁止进入锁定房间"},
    {0x2110, "VL10309", "服务器未启动"},
    {0x2114, "VL10358", "申请主席失败，请确认主席密码是否正确！"},
    {0x2115, "VL10439", "该会议室号不存在，请重新输入！"},
    {0x2116, "VL10437", "访问被拒绝，只允许以用户名密码方式登录"},
    {0x2117, "VL10221", "当前会议不允许申请主席！"},
    {0x2118, "VL10098", "会议还未开始，请稍候进入"},
    {0x211A, "VL00056", "请输入有效的电子邮件地址"},
};

// Starts at 0x100, which is 256, the first value ErrorCodeToMsg sends to the client table.
const Row kClientRows[] = {
    {0x100, "VL10182", "启动音频采集设备失败,请检查设备是否工作正常!"},
    {0x101, "VL10181", "启动音频播放设备失败,请检查设备是否工作正常!"},
    {0x102, "VL10179", "启动视频采集设备失败,请检查设备是否工作正常!"},
};

// These small numbers mean something else in kWebServiceRows: 3 is a closed connection here and an
// existing user name there.
const Row kFileRows[] = {
    {1, "VL10167", "发生未知错误!"},
    {2, "VL10470", "连接到服务器失败!"},
    {3, "VL10398", "网络连接被异常关闭!"},
    {4, "VL10276", "无法打开指定的文件!"},
    {5, "VL10461", "读取文件出错!"},
    {6, "VL10144", "写入文件出错!"},
    {7, "VL10052", "上传的文件超过了允许的大小!"},
    {8, "VL10436", "访问被拒绝!"},
};

// Negative results are matched by exact value: -1 has a row, while -2 falls through to the
// unknown-error sentence.
const Row kWebServiceRows[] = {
    {1, "VL10381", "管理员ID为空"},
    {2, "VL10075", "企业ID为空"},
    {3, "VL10353", "用户名已存在"},
    {4, "VL10351", "用户名为空"},
    {5, "VL10354", "用户名格式错误"},
    {6, "VL10201", "密码为空"},
    {7, "VL10202", "密码格式错误"},
    {8, "VL10200", "密码不是MD5格式"},
    {9, "VL10292", "昵称不能为空"},
    {10, "VL10293", "昵称格式错误"},
    {21, "VL10056", "不存在该数据信息或操作失败"},
    {22, "VL10370", "登录超时，请重新登录"},
    {23, "VL10370", "登录超时，请重新登录"},
    {46, "VL00056", "请输入有效的电子邮件地址"},
    {59, "VL10108", "你最多只能创建100个会议"},
    {62, "VL10117", "你输入的用户不存在"},
    {63, "VL10463", "账号或者密码错误"},
    {999, "VL10584", "系统错误"},
    {-1, "VL10473", "连接服务器失败,请稍后重试"},
    {-65536, "VL10470", "连接到服务器失败!"},
};

// Results shown as "webservice error<number>" in every language.
const int kWebServiceNumbered[][2] = {
    {11, 97},  {12, 98},  {13, 99},  {14, 100}, {15, 101}, {16, 102}, {17, 198}, {18, 199},  {19, 199},
    {20, 231}, {24, 268}, {25, 269}, {26, 270}, {27, 271}, {28, 272}, {29, 273}, {30, 274},  {32, 275},
    {33, 276}, {34, 277}, {35, 278}, {36, 279}, {37, 280}, {38, 281}, {39, 282}, {40, 283},  {41, 284},
    {43, 286}, {44, 287}, {45, 288}, {47, 290}, {48, 291}, {49, 292}, {50, 293}, {51, 294},  {52, 295},
    {53, 296}, {54, 297}, {55, 298}, {56, 299}, {57, 300}, {58, 301}, {60, 309}, {997, 303}, {998, 304},
};

// The array length is deduced from the table, so adding a row needs no count to be updated.
template <size_t N>
const Row* findIn(const Row (&rows)[N], int code) {
    return find(rows, N, code);
}

}  // namespace

QString VLErrorMessage::ErrorCodeToMsg(unsigned int errorCode) {
    if (errorCode == 0) return QString();
    // The limits are inclusive: 255 is a file error, 256 and 4096 are client errors, and 4097 is
    // the first protocol result.
    if (errorCode <= 255) return FileErrorCodeToMsg(static_cast<int>(errorCode));
    if (errorCode <= 4096) return ClientErrorToMsg(errorCode);
    // A value above INT_MAX turns negative in the cast, matches no protocol row and ends in the
    // general exception sentence.
    return ProtocolResultToMsg(static_cast<int>(errorCode));
}

QString VLErrorMessage::ProtocolResultToMsg(int result) {
    if (result == 0) return QString();
    if (const Row* row = findIn(kProtocolRows, result)) return tr(row->key, row->text);
    ShellServices::trace("VLErrorMessage::ProtocolResultToMsg nResult = %x. an exception error occured.\n",
                         static_cast<unsigned int>(result));
    return tr(kExceptionKey, "发生异常错误!");
}

QString VLErrorMessage::ClientErrorToMsg(unsigned int errorCode) {
    if (errorCode == 0) return QString();
    // Codes above 0xFFFF skip the table, which also keeps the cast to int in range.
    if (errorCode <= 0xFFFF) {
        if (const Row* row = findIn(kClientRows, static_cast<int>(errorCode))) return tr(row->key, row->text);
    }
    ShellServices::trace("VLErrorMessage::ClientErrorToMsg nErrorCode = %x. an exception error occured.\n", errorCode);
    return tr(kExceptionKey, "发生异常错误!");
}

QString VLErrorMessage::FileErrorCodeToMsg(int errorCode) {
    // Zero has no early return here: a direct call with 0 gets this fallback, whereas
    // ErrorCodeToMsg answers 0 itself before coming here.
    QString message = tr(kExceptionKey, "发生异常错误");
    if (const Row* row = findIn(kFileRows, errorCode)) return tr(row->key, row->text);
    ShellServices::trace("VLErrorMessage::FileErrorCodeToMsg dwErrorCode = %x. an exception error occured.\n",
                         static_cast<unsigned int>(errorCode));
    return message;
}

QString VLErrorMessage::WebServiceResultToMsg(int result) {
    if (result == 0) return QString();
    if (const Row* row = findIn(kWebServiceRows, result)) return tr(row->key, row->text);
    // Each pair is the result and the number shown for it: 11 becomes "webservice error97". Two
    // results may show the same number, as 18 and 19 both show 199.
    for (const auto& numbered : kWebServiceNumbered) {
        if (numbered[0] == result) {
            // The empty key is never in a translation file.
            return CVLLanguageManager::getInstance()->text(QString(),
                                                           QStringLiteral("webservice error%1").arg(numbered[1]));
        }
    }
    // Tested after both tables, so a listed code keeps its own sentence. 65536 itself counts as a
    // network error; an unlisted 65535 is an unknown one.
    if (result >= 65536) {
        ShellServices::trace("VLErrorMessage::WebServiceResultToMsg nResult = %x. Network error.\n",
                             static_cast<unsigned int>(result));
        return tr("VL10400", "网络错误");
    }
    ShellServices::trace("VLErrorMessage::WebServiceResultToMsg nResult = %x. unknow error.\n",
                         static_cast<unsigned int>(result));
    return tr(kUnknownKey, kUnknownText);
}
