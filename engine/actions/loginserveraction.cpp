/*
 * Signs the client in to the front server in steps driven by events. Excute applies the network
 * settings, registers this object as the sink's callback and starts the update run on the login
 * server's address. When the container's login session comes up, OnSessionCreated sends the login
 * request; the reply then either fills the container's local domain record or closes the session.
 * The session handlers compare ids with the container's login session, so events of other sessions
 * are ignored. Outcomes go to m_pNotify.
 */
#include "actions/loginserveraction.h"

#include <cstring>

#include "actions/clientupdate.h"
#include "conference/confeventsink.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "config/networkproxy.h"
#include "nexel32/iwnetwork.h"
#include "sdk/tracelog.h"

#define STRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

CLoginServerAction::CLoginServerAction() : m_update(std::make_unique<CClientUpdate>()) {}

// The copy shares the borrowed pointers but gets an updater of its own, so an update running in
// the source is not carried over.
CLoginServerAction::CLoginServerAction(const CLoginServerAction& other)
    : IConfEventCallback(other),
      IAction(other),
      m_pContainer(other.m_pContainer),
      m_pSink(other.m_pSink),
      m_pNotify(other.m_pNotify),
      m_update(std::make_unique<CClientUpdate>()) {}

CLoginServerAction& CLoginServerAction::operator=(const CLoginServerAction& other) {
    if (this == &other) return *this;
    m_pContainer = other.m_pContainer;
    m_pSink = other.m_pSink;
    m_pNotify = other.m_pNotify;
    return *this;
}

CLoginServerAction::~CLoginServerAction() = default;

int CLoginServerAction::Excute() { return DoConnect(); }

// 1 means that the update run has started, not that the login has succeeded; that is reported
// later through m_pNotify.
int CLoginServerAction::DoConnect() {
    if (!m_pContainer || !m_pSink || !m_pNotify) return 0;
    IConfConfig* config = m_pContainer->GetConfig();
    LoginParam login;
    NetworkParam net;
    OldClientConfig client;
    if (config) {
        config->ReadLoginParam(login);
        config->ReadNetParam(net);
        config->ReadClientConfig(client);
    }
    ApplyNetworkProxy(m_pContainer->GetNetwork(), net);
    m_pSink->SetEventCallback(this);
    GRAIN_NOTIFY notify{};
    m_pSink->GetUpdateNotify(notify);
    m_update->SetContainer(m_pContainer);
    // A link is built only when none is stored, and it is saved so that the next start finds it.
    if (login.ServerAddrLink.empty() && config) {
        config->MakeLoginAddrLink(login, net);
        config->WriteLoginParam(login);
    }
    if (m_update->StartUpdate(login.ServerAddrLink.c_str(), notify)) return 1;
    STRACE("Start Update Failed,AddrLink = %s.\n", login.ServerAddrLink.c_str());
    return 0;
}

void CLoginServerAction::Done() {
    m_update->Stop();
    // The registration is removed only while it is still this object's; another action may have
    // taken the sink over since.
    if (m_pSink && m_pSink->GetEventCallBack() == static_cast<IConfEventCallback*>(this))
        m_pSink->SetEventCallback(nullptr);
}

void CLoginServerAction::Cancel() {
    if (m_pContainer) m_pContainer->CloseLoginSession();
    Done();
}

void CLoginServerAction::OnSessionCreated(WORD sessionId) {
    // Other sessions' creations are not this login's.
    if (!m_pContainer || sessionId == 0 || sessionId != m_pContainer->GetLoginSessionID()) return;
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    writer->SetSessionID(sessionId);
    LoginParam login;
    OldClientConfig client;
    if (IConfConfig* config = m_pContainer->GetConfig()) {
        config->ReadLoginParam(login);
        config->ReadClientConfig(client);
    }
    writer->WriteFrontUserLoginReq(client, login);
}

void CLoginServerAction::OnFrontUserLoginRep(int result, LocalDoMainInfo& domain) {
    if (!m_pContainer || !m_pNotify || m_pContainer->GetLoginSessionID() == 0) return;
    STRACE("OnFront Login Response,result = %d,userid = %d.\n", result, static_cast<int>(domain.LocalUserID));
    // The logout request needs the open session, so it is written before the session is closed,
    // and the notification comes last.
    if (result != 0) {
        IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
        writer->SetSessionID(m_pContainer->GetLoginSessionID());
        writer->WriteFrontUserLogoutReq();
        m_pContainer->CloseLoginSession();
        m_pNotify->OnActionResult(result, ACTION_KIND_FRONT_LOGIN);
        return;
    }
    *m_pContainer->GetLocalDomainInfo() = domain;
    m_pNotify->OnActionResult(0, ACTION_KIND_FRONT_LOGIN);
}

void CLoginServerAction::OnSessionCreateFailed(WORD sessionId) {
    if (!m_pContainer || !m_pNotify || sessionId != m_pContainer->GetLoginSessionID()) return;
    m_pContainer->CloseLoginSession();
    m_pNotify->OnSessionCreateFailed();
}

void CLoginServerAction::OnSessionClosed(WORD sessionId) {
    if (!m_pContainer || !m_pNotify || sessionId == 0 || sessionId != m_pContainer->GetLoginSessionID()) return;
    m_pContainer->CloseLoginSession();
    m_pNotify->OnSessionClosed();
}

void CLoginServerAction::OnCMNotify(unsigned int, long) {}
