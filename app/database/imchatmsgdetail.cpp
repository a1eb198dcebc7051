#include "database/imchatmsgdetail.h"

struct ImChatMsgDetail::Data {
    qulonglong srcUserId = 0;
    qulonglong msgId = 0;
    qulonglong msgTime = 0;
    int msgType = 0;
    QString msgContent;
    int msgSource = 0;
    int srcUserDeviceType = 0;
    qulonglong destUserId = 0;
    qulonglong meetingId = 0;
    qulonglong groupId = 0;
    QString localMsgUuid;
};

ImChatMsgDetail::ImChatMsgDetail(QObject* parent) : QObject(parent), m_d(new Data) {}
ImChatMsgDetail::ImChatMsgDetail(const ImChatMsgDetail& other) : QObject(nullptr), m_d(new Data(*other.m_d)) {}
ImChatMsgDetail& ImChatMsgDetail::operator=(const ImChatMsgDetail& other) {
    if (this != &other) *m_d = *other.m_d;
    return *this;
}
ImChatMsgDetail::~ImChatMsgDetail() = default;

qulonglong ImChatMsgDetail::srcUserId() const { return m_d->srcUserId; }
qulonglong ImChatMsgDetail::msgId() const { return m_d->msgId; }
qulonglong ImChatMsgDetail::msgTime() const { return m_d->msgTime; }
int ImChatMsgDetail::msgType() const { return m_d->msgType; }
QString ImChatMsgDetail::msgContent() const { return m_d->msgContent; }
int ImChatMsgDetail::msgSource() const { return m_d->msgSource; }
int ImChatMsgDetail::srcUserDeviceType() const { return m_d->srcUserDeviceType; }
qulonglong ImChatMsgDetail::destUserId() const { return m_d->destUserId; }
qulonglong ImChatMsgDetail::meetingId() const { return m_d->meetingId; }
qulonglong ImChatMsgDetail::groupId() const { return m_d->groupId; }
QString ImChatMsgDetail::localMsgUuid() const { return m_d->localMsgUuid; }

void ImChatMsgDetail::setSrcUserId(qulonglong v) { m_d->srcUserId = v; }
void ImChatMsgDetail::setMsgId(qulonglong v) { m_d->msgId = v; }
void ImChatMsgDetail::setMsgTime(qulonglong v) { m_d->msgTime = v; }
void ImChatMsgDetail::setMsgType(int v) { m_d->msgType = v; }
void ImChatMsgDetail::setMsgContent(const QString& v) { m_d->msgContent = v; }
void ImChatMsgDetail::setMsgSource(int v) { m_d->msgSource = v; }
void ImChatMsgDetail::setSrcUserDeviceType(int v) { m_d->srcUserDeviceType = v; }
void ImChatMsgDetail::setDestUserId(qulonglong v) { m_d->destUserId = v; }
void ImChatMsgDetail::setMeetingId(qulonglong v) { m_d->meetingId = v; }
void ImChatMsgDetail::setGroupId(qulonglong v) { m_d->groupId = v; }
void ImChatMsgDetail::setLocalMsgUuid(const QString& v) { m_d->localMsgUuid = v; }
