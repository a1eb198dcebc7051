#include "database/imnewchatmsg.h"

struct ImNewChatMsg::Data {
    qulonglong destId = 0;
    QString displayName;
    int msgSource = 0;
    uint newMsgCount = 0;
    qulonglong lastMsgId = 0;
    QString localMsgUuid;
};

ImNewChatMsg::ImNewChatMsg(QObject* parent) : QObject(parent), m_d(new Data) {}
ImNewChatMsg::ImNewChatMsg(const ImNewChatMsg& other) : QObject(nullptr), m_d(new Data(*other.m_d)) {}
ImNewChatMsg& ImNewChatMsg::operator=(const ImNewChatMsg& other) {
    if (this != &other) *m_d = *other.m_d;
    return *this;
}
ImNewChatMsg::~ImNewChatMsg() = default;

qulonglong ImNewChatMsg::destId() const { return m_d->destId; }
QString ImNewChatMsg::displayName() const { return m_d->displayName; }
int ImNewChatMsg::msgSource() const { return m_d->msgSource; }
uint ImNewChatMsg::newMsgCount() const { return m_d->newMsgCount; }
qulonglong ImNewChatMsg::lastMsgId() const { return m_d->lastMsgId; }
QString ImNewChatMsg::localMsgUuid() const { return m_d->localMsgUuid; }

void ImNewChatMsg::setDestId(qulonglong v) { m_d->destId = v; }
void ImNewChatMsg::setDisplayName(const QString& v) { m_d->displayName = v; }
void ImNewChatMsg::setMsgSource(int v) { m_d->msgSource = v; }
void ImNewChatMsg::setNewMsgCount(uint v) { m_d->newMsgCount = v; }
void ImNewChatMsg::setLastMsgId(qulonglong v) { m_d->lastMsgId = v; }
void ImNewChatMsg::setLocalMsgUuid(const QString& v) { m_d->localMsgUuid = v; }
