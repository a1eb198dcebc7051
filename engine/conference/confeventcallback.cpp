/*
 * Supplies empty default bodies for the conference notifications, so an event that a receiver does
 * not handle passes without effect. The event sink calls them through an IConfEventCallback
 * pointer, some straight from a window message, others while it drains a session's queue or
 * applies a file-list change. None returns a value, so a receiver cannot report a failure back to
 * the sink.
 */
#include "conference/confeventcallback.h"

void IConfEventCallback::OnSessionReconnecting(WORD) {}
void IConfEventCallback::OnSessionReconnected(WORD) {}
void IConfEventCallback::OnSessionCreateFailed(WORD) {}
void IConfEventCallback::OnSessionClosed(WORD) {}
void IConfEventCallback::OnSessionCreated(WORD) {}
void IConfEventCallback::OnTimer(unsigned int) {}
void IConfEventCallback::OnAVMPLoginResult(int) {}
void IConfEventCallback::OnCMNotify(unsigned int, long) {}
void IConfEventCallback::OnFileServerLoginResult(int) {}
void IConfEventCallback::OnAddFile(const WFILELISTITEM*) {}
void IConfEventCallback::OnDelFile(const GUID*) {}
void IConfEventCallback::OnAddDir(const WFILELISTITEM*) {}
void IConfEventCallback::OnDelDir(const GUID*) {}
void IConfEventCallback::OnRenameRep(const GUID&, const char16_t*, WORD) {}
void IConfEventCallback::OnMoveFileRep(const GUID&, const GUID&, WORD) {}
void IConfEventCallback::OnUpdateResult(int) {}
void IConfEventCallback::OnRegResult(int) {}
void IConfEventCallback::OnLoginResult(int) {}
void IConfEventCallback::OnAddMeetingResult(int) {}
void IConfEventCallback::OnMeetingLstResult(int) {}
void IConfEventCallback::OnDelMeestingResult(int) {}
