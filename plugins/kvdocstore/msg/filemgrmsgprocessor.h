// CFileMgrMsgProcessor: writes the file-list requests (8700-8713) and reads
// the file server's messages (8800-8813), each one "cmd" element carried in
// one conference message frame (CConfMsgFramer, compressing).
//
// Threads: writers run on callers' threads and the component thread;
// ProcessMsg on the component thread only. The framer's lock makes print,
// frame and send one step, and parsing another.
#pragma once

#include <string>

#include "conference/confmsgframer.h"
#include "filemgrmsgreader.h"
#include "kvdocstore/wfilelistitem.h"
#include "platform/wintypes.h"

struct ISessionManager2;
class TiXmlElement;

// Message ids.
constexpr WORD FILEMSG_LOGIN = 8700;
constexpr WORD FILEMSG_LOGOUT = 8701;
constexpr WORD FILEMSG_FILE_REQ = 8702;
constexpr WORD FILEMSG_ADD_FILE = 8703;
constexpr WORD FILEMSG_GET_LIST = 8704;
constexpr WORD FILEMSG_DEL_FILE = 8705;
constexpr WORD FILEMSG_ADD_DIR = 8707;
constexpr WORD FILEMSG_DEL_DIR = 8709;
constexpr WORD FILEMSG_RENAME = 8711;
constexpr WORD FILEMSG_MOVE = 8712;
constexpr WORD FILEMSG_RECV_REQ = 8713;

constexpr WORD FILEMSG_LOGIN_REP = 8800;
constexpr WORD FILEMSG_FILE_REP = 8802;
constexpr WORD FILEMSG_ADD_FILE_REP = 8803;
constexpr WORD FILEMSG_FILES = 8804;
constexpr WORD FILEMSG_DEL_FILE_REP = 8805;
constexpr WORD FILEMSG_FILE_REMOVED = 8806;
constexpr WORD FILEMSG_ADD_DIR_REP = 8807;
constexpr WORD FILEMSG_DIRS = 8808;
constexpr WORD FILEMSG_DEL_DIR_REP = 8809;
constexpr WORD FILEMSG_DIR_REMOVED = 8810;
constexpr WORD FILEMSG_RENAME_REP = 8811;
constexpr WORD FILEMSG_MOVE_REP = 8812;
constexpr WORD FILEMSG_RECV_REP = 8813;

// Server result with the special meaning "the file is there already".
constexpr DWORD FILESRV_RESULT_EXISTS = 0x2008;

// The component's error code for a server result (low 16 bits looked at).
DWORD MapFileServerResult(DWORD result);

// Appends the record's fields "Guid" to "ServerAddrLink" in wire order.
void AddFileRecord(TiXmlElement* parent, const WFILELISTITEM& item);
// Clears `item` and fills it from an entry element; false without a
// readable "Guid". `withTime` reads "FileCreateTime" as well.
bool ReadFileRecord(const TiXmlElement& entry, WFILELISTITEM& item, bool withTime);
// Seconds since 1970 (UTC) of a "FileCreateTime" text; 0 when it is null,
// 50 bytes or longer, or no date.
int64_t FileCreateTimeFromText(const char* text);
// A registry-form GUID text read strictly; false for anything else.
bool ParseGuidText(const char* text, GUID* out);

class CFileMgrMsgProcessor {
public:
    CFileMgrMsgProcessor() = default;
    virtual ~CFileMgrMsgProcessor();
    CFileMgrMsgProcessor(const CFileMgrMsgProcessor&) = delete;
    CFileMgrMsgProcessor& operator=(const CFileMgrMsgProcessor&) = delete;

    // 1 when both are given and the framer's buffers could be had.
    int Init(ISessionManager2* sessions, IFileMgrMsgReader* reader);
    // The reader slot's result, 0 when nothing was called.
    DWORD ProcessMsg(const BYTE* data, DWORD length);

    // Each writer returns the send's result: S_OK, E_PENDING when the frame
    // waits for the session (FlushPending), a failure when nothing went out.
    HRESULT SendLogin(const char* roomNodeId, DWORD roomId, DWORD loginNameType, const char* userNodeId,
                      const char16_t* userName, const char* userPassword, const char* roomPassword, WORD session);
    HRESULT SendLogout(WORD session);
    HRESULT SendFileReq(const GUID& id, DWORD saveInServer, WORD session);
    HRESULT SendAddFile(const WFILELISTITEM& item, WORD session);
    HRESULT SendGetFileList(WORD session);
    HRESULT SendDelFile(const GUID& id, WORD session);
    HRESULT SendAddDir(const WFILELISTITEM& item, WORD session);
    HRESULT SendDelDir(const GUID& id, WORD session);
    HRESULT SendRename(const GUID& id, const char16_t* name, WORD session);
    HRESULT SendMoveFile(const GUID& id, const GUID& parent, WORD session);
    HRESULT SendRecvFileReq(const GUID& id, DWORD checkCode, DWORD srvAppId, const char* srvAddrLink, WORD session);

    // Frames the session refused for the moment: sent on its writable event,
    // dropped when it closes.
    HRESULT FlushPending(WORD session) { return m_framer.FlushPending(session); }
    void DiscardPending(WORD session) { m_framer.DiscardPending(session); }
    size_t PendingCount(WORD session) const { return m_framer.PendingCount(session); }
    void FreeBuffers() { m_framer.FreeBuffers(); }

private:
    HRESULT Send(const TiXmlElement& cmd, WORD session);
    HRESULT SendGuidOnly(WORD id, const GUID& guid, WORD session);

    ISessionManager2* m_sessions = nullptr;
    IFileMgrMsgReader* m_reader = nullptr;
    CConfMsgFramer m_framer;
};
