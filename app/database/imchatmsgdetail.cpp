/*
 * Holds the eleven fields of a chat message in a private Data block, so a QObject with change
 * signals can still be copied like a value. Getters read that block directly; setters store a
 * value and emit its signal only when it differs from the old one. Assignment goes through the
 * same setters, while copy construction duplicates the block silently. registerMetaTypes has to
 * run before the types are looked up by name, as queued connections do.
 */
#include "database/imchatmsgdetail.h"

#include <QByteArray>

struct ImChatMsgDetail::Data {
    qulonglong srcUserId = 0;
    qulonglong msgId = 0;
    int msgType = 0;
    QString msgContent;
    qulonglong msgTime = 0;
    int msgSource = 0;
    int srcUserDeviceType = 0;
    qulonglong destUserId = 0;
    qulonglong meetingId = 0;
    qulonglong groupId = 0;
    // One blank marks a record without a GUID of its own; it equals the column default of
    // UserChatMsg.
    QString localMsgUuid = QStringLiteral(" ");
};

ImChatMsgDetail::ImChatMsgDetail(QObject* parent) : QObject(parent), m_d(new Data) {}
// QObject cannot be copied, so a fresh base is built and only Data is duplicated; connections stay
// with the source.
ImChatMsgDetail::ImChatMsgDetail(const ImChatMsgDetail& other) : QObject(nullptr), m_d(new Data(*other.m_d)) {}
ImChatMsgDetail& ImChatMsgDetail::operator=(const ImChatMsgDetail& other) {
    if (this == &other) return *this;
    // Listeners run between these calls and can see a half-assigned record. A field added to Data
    // needs its own line here, or assignment drops it.
    setSrcUserId(other.m_d->srcUserId);
    setMsgId(other.m_d->msgId);
    setMsgType(other.m_d->msgType);
    setMsgContent(other.m_d->msgContent);
    setMsgTime(other.m_d->msgTime);
    setMsgSource(other.m_d->msgSource);
    setSrcUserDeviceType(other.m_d->srcUserDeviceType);
    setDestUserId(other.m_d->destUserId);
    setMeetingId(other.m_d->meetingId);
    setGroupId(other.m_d->groupId);
    setLocalMsgUuid(other.m_d->localMsgUuid);
    return *this;
}
// Defined here because unique_ptr needs the complete Data type to delete it.
ImChatMsgDetail::~ImChatMsgDetail() = default;

void ImChatMsgDetail::registerMetaTypes() {
    qRegisterMetaType<ImChatMsgDetail>("ImChatMsgDetail");
    // Builds the text "QVector<ImChatMsgDetail>", the name under which the list type is
    // registered.
    const QByteArray list = QByteArrayLiteral("QVector<") + QByteArray("ImChatMsgDetail") + '>';
    qRegisterMetaType<QVector<ImChatMsgDetail>>(list.constData());
}

qulonglong ImChatMsgDetail::srcUserId() const { return m_d->srcUserId; }
qulonglong ImChatMsgDetail::msgId() const { return m_d->msgId; }
qulonglong ImChatMsgDetail::msgTime() const { return m_d->msgTime; }
int ImChatMsgDetail::msgType() const { return m_d->msgType; }
// The reference points into this record: it follows later setter calls and dies with the record.
const QString& ImChatMsgDetail::msgContent() const { return m_d->msgContent; }
int ImChatMsgDetail::msgSource() const { return m_d->msgSource; }
int ImChatMsgDetail::srcUserDeviceType() const { return m_d->srcUserDeviceType; }
qulonglong ImChatMsgDetail::destUserId() const { return m_d->destUserId; }
qulonglong ImChatMsgDetail::meetingId() const { return m_d->meetingId; }
qulonglong ImChatMsgDetail::groupId() const { return m_d->groupId; }
const QString& ImChatMsgDetail::localMsgUuid() const { return m_d->localMsgUuid; }

void ImChatMsgDetail::setSrcUserId(qulonglong v) {
    // The early return keeps two records bound to each other from signalling back and forth
    // without end.
    if (m_d->srcUserId == v) return;
    m_d->srcUserId = v;
    emit srcUserIdChanged(v);
}
void ImChatMsgDetail::setMsgId(qulonglong v) {
    if (m_d->msgId == v) return;
    m_d->msgId = v;
    emit msgIdChanged(v);
}
void ImChatMsgDetail::setMsgTime(qulonglong v) {
    if (m_d->msgTime == v) return;
    m_d->msgTime = v;
    emit msgTimeChanged(v);
}
void ImChatMsgDetail::setMsgType(int v) {
    if (m_d->msgType == v) return;
    m_d->msgType = v;
    emit msgTypeChanged(v);
}
void ImChatMsgDetail::setMsgContent(const QString& v) {
    if (m_d->msgContent == v) return;
    m_d->msgContent = v;
    emit msgContentChanged(v);
}
void ImChatMsgDetail::setMsgSource(int v) {
    if (m_d->msgSource == v) return;
    m_d->msgSource = v;
    emit msgSourceChanged(v);
}
void ImChatMsgDetail::setSrcUserDeviceType(int v) {
    if (m_d->srcUserDeviceType == v) return;
    m_d->srcUserDeviceType = v;
    emit srcUserDeviceTypeChanged(v);
}
void ImChatMsgDetail::setDestUserId(qulonglong v) {
    if (m_d->destUserId == v) return;
    m_d->destUserId = v;
    emit destUserIdChanged(v);
}
void ImChatMsgDetail::setMeetingId(qulonglong v) {
    if (m_d->meetingId == v) return;
    m_d->meetingId = v;
    emit meetingIdChanged(v);
}
void ImChatMsgDetail::setGroupId(qulonglong v) {
    if (m_d->groupId == v) return;
    m_d->groupId = v;
    emit groupIdChanged(v);
}
void ImChatMsgDetail::setLocalMsgUuid(const QString& v) {
    if (m_d->localMsgUuid == v) return;
    m_d->localMsgUuid = v;
    emit localMsgUuidChanged(v);
}
