/*
 * Translates between the file server's XML "cmd" messages and C++ calls. For sending, a method
 * builds a command element with its id and fields and passes it through Send to the framer, which
 * puts it on the given session. For receiving, ProcessMsg hands the bytes to the same framer and,
 * once that yields a command, picks the reader's callback by the command id. File and folder
 * records go out through AddFileRecord and come in through ReadFileRecord, so their field names
 * must stay in step. Init has to come first, since it supplies the reader and sets up the framer.
 */
#include "filemgrmsgprocessor.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include "base/addrhelpers.h"
#include "base/textconv.h"
#include "base/timetext.h"
#include "base/xmlhelpers.h"
#include "kvlink/isessionmanager.h"
#include "platform/comguid.h"
#include "platform/debugout.h"

namespace {

// 32 hex digits, 4 hyphens and 2 braces.
constexpr size_t kGuidTextChars = 38;
constexpr size_t kTimeTextLimit = 50;  // a "FileCreateTime" text this long or longer is ignored
// The 100-nanosecond ticks from 1601, where FILETIME starts, to 1970.
constexpr int64_t kFileTimeAt1970 = 116444736000000000LL;

template <size_t N>
void ReadWide(const TiXmlElement& e, const char* name, char16_t (&field)[N]) {
    // Only a text that fits with its terminator is taken; the field stays empty otherwise.
    char16_t buffer[N + 1];
    if (XmlGetValueW(&e, name, buffer, static_cast<int>(N + 1))) std::memcpy(field, buffer, sizeof(field));
}

// The cast back to DWORD undoes the cast to int made when sending: a size of 0xFFFFFFFF goes out
// as -1 and comes back whole. The fallback is used when no integer can be read.
DWORD IntValue(const TiXmlElement& e, const char* name, DWORD fallback) {
    int v = 0;
    return XmlGetValueInt(&e, name, &v) ? static_cast<DWORD>(v) : fallback;
}

// Keeps the low 16 bits only, so 70000 is read as 4464 and not limited to 65535.
WORD Low16(const TiXmlElement& e, const char* name) { return static_cast<WORD>(IntValue(e, name, 0) & 0xFFFFu); }

// The text goes on unchecked because ParseGuidText rejects null itself; on failure out keeps its
// old value.
bool GuidValue(const TiXmlElement& e, const char* name, GUID* out) {
    return ParseGuidText(XmlGetValue(&e, name, nullptr, 0), out);
}

}  // namespace

// Only the low word counts, so 0x00012005 gives 9 just as 0x2005 does. Unlisted codes give 1, and
// so does 0xFFFFFFFF, the value ProcessMsg uses for an absent "Result".
DWORD MapFileServerResult(DWORD result) {
    const DWORD r = result & 0xFFFFu;
    switch (r) {
        case 0:
            return 0;
        case 0x1003:
        case 0x2005:
            return 9;
        case 0x1005:
            return 11;
        case 0x1007:
            return 8;
        case 0x2001:
            return 13;
        case 0x2006:
            return 7;
        case 0x2101:
        case 0x2102:
        case 0x2103:
        case 0x2104:
        case 0x2107:
        case 0x2108:
        case 0x210A:
        case 0x210B:
        case 0x210C:
            return 10;
        default:
            return 1;
    }
}

// Length and braces are tested first, so the fixed buffer below cannot overflow. A null out merely
// tests the text, and out is written only on success.
bool ParseGuidText(const char* text, GUID* out) {
    if (!text || std::strlen(text) != kGuidTextChars || text[0] != '{' || text[kGuidTextChars - 1] != '}') return false;
    char16_t wide[kGuidTextChars + 1];
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended, and the loop
    // runs one step past the text to copy its terminator.
    for (size_t i = 0; i <= kGuidTextChars; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    GUID id{};
    if (FAILED(platform::CLSIDFromString(wide, &id))) return false;
    if (out) *out = id;
    return true;
}

// Gives whole seconds since 1970, so 116444736010000000 ticks yield 1 and a time before 1970 comes
// out negative. Null or overlong text gives 0, as does a conversion that leaves the FILETIME at
// zero.
int64_t FileCreateTimeFromText(const char* text) {
    if (!text || std::strlen(text) >= kTimeTextLimit) return 0;
    FILETIME ft{};
    StringToFileTime(text, &ft);
    const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    if (ticks == 0) return 0;
    return (ticks - kFileTimeAt1970) / 10000000LL;
}

// Serves both SendAddFile and SendAddDir. The creation time is not among the fields written;
// ReadFileRecord takes it only from what the server sends.
void AddFileRecord(TiXmlElement* p, const WFILELISTITEM& item) {
    XmlAddValueGuid(p, "Guid", &item.Guid);
    XmlAddValueGuid(p, "GuidParent", &item.GuidParent);
    // Fields are written from terminated copies, whatever the caller's record holds.
    char16_t display[64];
    char16_t name[64];
    char16_t ext[16];
    char16_t url[256];
    char link[512];
    // Each copy takes its size from the local array, so these sizes and the terminator indexes
    // below must follow the record's declaration. A name filling all 64 units loses its last one
    // to the terminator.
    std::memcpy(display, item.FileDisplayName, sizeof(display));
    std::memcpy(name, item.FileName, sizeof(name));
    std::memcpy(ext, item.FileExName, sizeof(ext));
    std::memcpy(url, item.FileUrl, sizeof(url));
    std::memcpy(link, item.ServerAddrLink, sizeof(link));
    display[63] = name[63] = ext[15] = url[255] = 0;
    link[511] = 0;
    XmlAddValueW(p, "FileDisplayName", display);
    XmlAddValueW(p, "FileName", name);
    XmlAddValueW(p, "FileExName", ext);
    XmlAddValueInt(p, "FileSize", static_cast<int>(item.FileSize));
    XmlAddValueInt(p, "CreatorID", static_cast<int>(item.CreatorID));
    XmlAddValueInt(p, "FileType", item.FileType);
    XmlAddValueInt(p, "FileWidth", item.FileWidth);
    XmlAddValueInt(p, "FileHeight", item.FileHeight);
    XmlAddValueInt(p, "SubFileCount", item.SubFileCount);
    XmlAddValueInt(p, "CheckCode", static_cast<int>(item.CheckCode));
    XmlAddValueW(p, "FileUrl", url);
    XmlAddValueInt(p, "ServerAppID", item.ServerAppID);
    XmlAddValue(p, "ServerAddrLink", link);
}

// Only "Guid" is required; other fields that are missing stay zero or empty. The withTime flag is
// set for file entries and not for folders.
bool ReadFileRecord(const TiXmlElement& e, WFILELISTITEM& item, bool withTime) {
    // Clearing comes first because later steps build on it: absent fields keep these zeros, and
    // the link copied below gets its terminator from here.
    std::memset(&item, 0, sizeof(item));
    if (!GuidValue(e, "Guid", &item.Guid)) return false;
    GuidValue(e, "GuidParent", &item.GuidParent);
    ReadWide(e, "FileDisplayName", item.FileDisplayName);
    ReadWide(e, "FileName", item.FileName);
    ReadWide(e, "FileExName", item.FileExName);
    item.FileSize = IntValue(e, "FileSize", 0);
    item.CreatorID = IntValue(e, "CreatorID", 0);
    item.FileType = Low16(e, "FileType");
    item.FileWidth = Low16(e, "FileWidth");
    item.FileHeight = Low16(e, "FileHeight");
    item.SubFileCount = Low16(e, "SubFileCount");
    item.CheckCode = IntValue(e, "CheckCode", 0);
    ReadWide(e, "FileUrl", item.FileUrl);
    item.ServerAppID = Low16(e, "ServerAppID");
    // At most 511 bytes are copied, leaving the cleared last byte as terminator. An overlong link
    // is therefore cut, whereas an overlong text read by ReadWide is dropped.
    if (const char* link = XmlGetValue(&e, "ServerAddrLink", nullptr, 0))
        std::strncpy(item.ServerAddrLink, link, sizeof(item.ServerAddrLink) - 1);
    if (withTime) {
        const char* time = XmlGetValue(&e, "FileCreateTime", nullptr, 0);
        if (time && std::strlen(time) < kTimeTextLimit) {
            item.FileCreateTime = FileCreateTimeFromText(time);
            char name[260] = {};
            WideToUtf8(item.FileName, name, static_cast<int>(sizeof(name)));
            char line[400];
            std::snprintf(line, sizeof(line), "--------File Server fileuploadtime=%s, file=%s \r\n", time, name);
            platform::OutputDebugString(line);
        }
    }
    return true;
}

CFileMgrMsgProcessor::~CFileMgrMsgProcessor() { m_framer.FreeBuffers(); }

// A null argument gives 0 and stores nothing. Otherwise the framer's result is returned, and both
// pointers stay stored even if the framer fails.
int CFileMgrMsgProcessor::Init(ISessionManager2* sessions, IFileMgrMsgReader* reader) {
    if (!sessions || !reader) return 0;
    m_sessions = sessions;
    m_reader = reader;
    return m_framer.Init(sessions, 1);
}

HRESULT CFileMgrMsgProcessor::Send(const TiXmlElement& cmd, WORD session) { return m_framer.Send(cmd, session); }

// Shared by the two delete requests, which differ only in their command id.
HRESULT CFileMgrMsgProcessor::SendGuidOnly(WORD id, const GUID& guid, WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, id);
    XmlAddValueGuid(&cmd, "Guid", &guid);
    return Send(cmd, session);
}

// Null texts are sent as empty elements, so the fields are present in the command either way, and
// only the low byte of loginNameType is used.
HRESULT CFileMgrMsgProcessor::SendLogin(const char* roomNodeId, DWORD roomId, DWORD loginNameType,
                                        const char* userNodeId, const char16_t* userName, const char* userPassword,
                                        const char* roomPassword, WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, FILEMSG_LOGIN);
    XmlSetCmdVer(&cmd, "0");
    XmlAddValue(&cmd, "RoomNodeID", roomNodeId ? roomNodeId : "");
    XmlAddValueInt(&cmd, "RoomID", static_cast<int>(roomId));
    XmlAddValueInt(&cmd, "LoginNameType", static_cast<int>(loginNameType & 0xFFu));
    XmlAddValue(&cmd, "UserNodeID", userNodeId ? userNodeId : "");
    XmlAddValueW(&cmd, "UserName", userName ? userName : u"");
    // The protocol carries both passwords as plain values; they are never traced.
    XmlAddValue(&cmd, "UserPassword", userPassword ? userPassword : "");
    XmlAddValue(&cmd, "RoomPassword", roomPassword ? roomPassword : "");
    SESSION_INFO info{};
    // The server's address is taken from the session itself. If the session cannot be queried, the
    // login still goes out, without "LoginServerAddr".
    if (m_sessions && SUCCEEDED(m_sessions->GetSessionInfo(session, &info))) {
        char ip[64] = {};
        IPv4ToString(info.remoteIp, ip);
        char addr[260];
        std::snprintf(addr, sizeof(addr), "%s:%d", ip, static_cast<int>(info.remotePort & 0xFFFFu));
        XmlAddValue(&cmd, "LoginServerAddr", addr);
    }
    return Send(cmd, session);
}

HRESULT CFileMgrMsgProcessor::SendLogout(WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, FILEMSG_LOGOUT);
    return Send(cmd, session);
}

// The answer arrives as FILEMSG_FILE_REP and carries the Guid, by which OnSendFileRep can tell
// which request it belongs to.
HRESULT CFileMgrMsgProcessor::SendFileReq(const GUID& id, DWORD saveInServer, WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, FILEMSG_FILE_REQ);
    XmlAddValueGuid(&cmd, "Guid", &id);
    XmlAddValueInt(&cmd, "SaveInServer", static_cast<int>(saveInServer));
    return Send(cmd, session);
}

HRESULT CFileMgrMsgProcessor::SendAddFile(const WFILELISTITEM& item, WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, FILEMSG_ADD_FILE);
    AddFileRecord(&cmd, item);
    return Send(cmd, session);
}

HRESULT CFileMgrMsgProcessor::SendGetFileList(WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, FILEMSG_GET_LIST);
    return Send(cmd, session);
}

HRESULT CFileMgrMsgProcessor::SendDelFile(const GUID& id, WORD session) {
    return SendGuidOnly(FILEMSG_DEL_FILE, id, session);
}

// Writes the same full record as for a file, although ProcessMsg keeps only five fields of a
// folder it receives.
HRESULT CFileMgrMsgProcessor::SendAddDir(const WFILELISTITEM& item, WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, FILEMSG_ADD_DIR);
    AddFileRecord(&cmd, item);
    return Send(cmd, session);
}

HRESULT CFileMgrMsgProcessor::SendDelDir(const GUID& id, WORD session) {
    return SendGuidOnly(FILEMSG_DEL_DIR, id, session);
}

HRESULT CFileMgrMsgProcessor::SendRename(const GUID& id, const char16_t* name, WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, FILEMSG_RENAME);
    XmlAddValueGuid(&cmd, "Guid", &id);
    XmlAddValueW(&cmd, "FileDisplayName", name ? name : u"");
    return Send(cmd, session);
}

// The parent is called "ParentGuid" here and in the reply, but "GuidParent" in file and folder
// records; the two names are not interchangeable.
HRESULT CFileMgrMsgProcessor::SendMoveFile(const GUID& id, const GUID& parent, WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, FILEMSG_MOVE);
    XmlAddValueGuid(&cmd, "Guid", &id);
    XmlAddValueGuid(&cmd, "ParentGuid", &parent);
    return Send(cmd, session);
}

// Answered by FILEMSG_RECV_REP, which ends in OnRecvFileRep. The request and its reply use
// "SrvAppID" and "SrvAddrLink", where records use "ServerAppID" and "ServerAddrLink".
HRESULT CFileMgrMsgProcessor::SendRecvFileReq(const GUID& id, DWORD checkCode, DWORD srvAppId, const char* srvAddrLink,
                                              WORD session) {
    TiXmlElement cmd("cmd");
    XmlSetCmdId(&cmd, FILEMSG_RECV_REQ);
    XmlAddValueGuid(&cmd, "Guid", &id);
    XmlAddValueInt(&cmd, "CheckCode", static_cast<int>(checkCode));
    XmlAddValueInt(&cmd, "SrvAppID", static_cast<int>(srvAppId & 0xFFFFu));
    XmlAddValue(&cmd, "SrvAddrLink", srvAddrLink ? srvAddrLink : "");
    return Send(cmd, session);
}

// Returns what the reader's callback returned. It also returns 0 when no callback ran: no reader
// or data, no command from the framer, an unknown id or a required GUID missing, so 0 alone does
// not tell these cases apart.
DWORD CFileMgrMsgProcessor::ProcessMsg(const BYTE* data, DWORD length) {
    if (!m_reader || !data) return 0;
    TiXmlElement cmd("cmd");
    if (!m_framer.Receive(reinterpret_cast<const char*>(data), length, cmd)) return 0;
    WORD id = 0;
    if (!XmlGetCmdId(&cmd, &id)) return 0;
    // The fallback is all ones because 0 means success; a reply without "Result" must not pass for
    // one.
    const DWORD result = IntValue(cmd, "Result", 0xFFFFFFFFu);
    GUID guid{};
    switch (id) {
        case FILEMSG_LOGIN_REP:
            return m_reader->OnLoginRep(IntValue(cmd, "UserID", 0), result, IntValue(cmd, "Right", 0),
                                        IntValue(cmd, "EnableSaveFile", 0));
        // Both replies carry the same fields, so they are read once and only the callback differs.
        case FILEMSG_FILE_REP:
        case FILEMSG_RECV_REP: {
            if (!GuidValue(cmd, "Guid", &guid)) return 0;
            const DWORD check = IntValue(cmd, "CheckCode", 0);
            const DWORD app = IntValue(cmd, "SrvAppID", 0);
            const char* link = XmlGetValue(&cmd, "SrvAddrLink", nullptr, 0);
            return id == FILEMSG_FILE_REP ? m_reader->OnSendFileRep(&guid, result, check, app, link)
                                          : m_reader->OnRecvFileRep(&guid, result, check, app, link);
        }
        case FILEMSG_ADD_FILE_REP:
            return GuidValue(cmd, "Guid", &guid) ? m_reader->OnAddFileRep(&guid, result) : 0;
        case FILEMSG_DEL_FILE_REP:
            return GuidValue(cmd, "Guid", &guid) ? m_reader->OnDelFileRep(&guid, result) : 0;
        case FILEMSG_ADD_DIR_REP:
            return GuidValue(cmd, "Guid", &guid) ? m_reader->OnAddDirRep(&guid, result) : 0;
        case FILEMSG_DEL_DIR_REP:
            return GuidValue(cmd, "Guid", &guid) ? m_reader->OnDelDirRep(&guid, result) : 0;
        case FILEMSG_FILE_REMOVED:
            return GuidValue(cmd, "Guid", &guid) ? m_reader->OnDelFile(&guid) : 0;
        case FILEMSG_DIR_REMOVED:
            return GuidValue(cmd, "Guid", &guid) ? m_reader->OnDelDir(&guid) : 0;
        case FILEMSG_FILES:
        case FILEMSG_DIRS: {
            const bool files = id == FILEMSG_FILES;
            // Holds the value of the latest callback; a list with no usable entry returns 0.
            DWORD last = 0;
            // One record is reused for all entries, so the pointer given to the reader is good
            // only during the call, and the reader must copy what it wants to keep.
            WFILELISTITEM item;
            for (const TiXmlElement* e = cmd.FirstChildElement(files ? "File" : "FileDir"); e;
                 e = e->NextSiblingElement(files ? "File" : "FileDir")) {
                // An entry without a valid Guid is passed over, and the rest of the list is still
                // delivered.
                if (!ReadFileRecord(*e, item, files)) continue;
                if (!files) {
                    // A folder entry carries only these fields.
                    WFILELISTITEM dir{};
                    // Copying into a zeroed record drops whatever else the entry held, such as a
                    // size or link, before the reader sees it.
                    dir.Guid = item.Guid;
                    dir.GuidParent = item.GuidParent;
                    std::memcpy(dir.FileDisplayName, item.FileDisplayName, sizeof(dir.FileDisplayName));
                    dir.CreatorID = item.CreatorID;
                    dir.FileType = item.FileType;
                    item = dir;
                }
                last = files ? m_reader->OnAddFile(&item) : m_reader->OnAddDir(&item);
            }
            return last;
        }
        case FILEMSG_RENAME_REP: {
            if (!GuidValue(cmd, "Guid", &guid)) return 0;
            // A missing or too long name is passed on empty.
            char16_t name[257] = {};
            if (!XmlGetValueW(&cmd, "FileDisplayName", name, 257)) name[0] = 0;
            return m_reader->OnRenameRep(&guid, name, result);
        }
        case FILEMSG_MOVE_REP: {
            GUID parent{};
            // Both GUIDs are required here, unlike in a record, where a missing parent is left as
            // zeros.
            if (!GuidValue(cmd, "Guid", &guid) || !GuidValue(cmd, "ParentGuid", &parent)) return 0;
            return m_reader->OnMoveFileRep(&guid, &parent, result);
        }
        default:
            return 0;
    }
}
