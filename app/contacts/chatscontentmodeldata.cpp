/*
 * Keeps the nine values of one message in a private Data struct, which the getters read and the
 * setters write. A setter stores the value before it emits, so a slot that reads the object back
 * sees the new state. There are two ways to copy: the copy constructor clones the struct in
 * silence, while copyFrom goes through the setters and so notifies whoever is connected to the
 * target.
 */
#include "contacts/chatscontentmodeldata.h"

// A field added here reaches the copy constructor by itself, but operator== and copyFrom list the
// fields by hand and must be extended too.
struct ChatsContentModelData::Data {
    qulonglong clientId = 0;
    QString clientName;
    QString content;
    qlonglong msgId = 0;
    QDateTime msgTime;
    QDateTime groupTime;
    int msgState = 0;
    int chatsType = 0;
    QString msgGuid;

    bool operator==(const Data& o) const {
        return clientId == o.clientId && clientName == o.clientName && content == o.content && msgId == o.msgId &&
               msgTime == o.msgTime && groupTime == o.groupTime && msgState == o.msgState && chatsType == o.chatsType &&
               msgGuid == o.msgGuid;
    }
};

ChatsContentModelData::ChatsContentModelData(QObject* parent) : QObject(parent), m_d(new Data) {}

// Parent and signal connections stay with the original; the copy belongs to whoever makes it.
ChatsContentModelData::ChatsContentModelData(const ChatsContentModelData& other)
    : QObject(nullptr), m_d(new Data(*other.m_d)) {}

ChatsContentModelData::~ChatsContentModelData() = default;

void ChatsContentModelData::copyFrom(const ChatsContentModelData& o) {
    // Copying onto itself would change nothing, yet the setters without a comparison would still
    // emit.
    if (this == &o) return;
    setClientId(o.m_d->clientId);
    setClientName(o.m_d->clientName);
    setContent(o.m_d->content);
    setMsgId(o.m_d->msgId);
    setMsgTime(o.m_d->msgTime);
    setGroupTime(o.m_d->groupTime);
    setMsgState(o.m_d->msgState);
    setChatsType(o.m_d->chatsType);
    setMsgGuid(o.m_d->msgGuid);
}

bool ChatsContentModelData::operator==(const ChatsContentModelData& o) const { return *m_d == *o.m_d; }

qulonglong ChatsContentModelData::clientId() const { return m_d->clientId; }
QString ChatsContentModelData::clientName() const { return m_d->clientName; }
QString ChatsContentModelData::content() const { return m_d->content; }
qlonglong ChatsContentModelData::msgId() const { return m_d->msgId; }
QDateTime ChatsContentModelData::msgTime() const { return m_d->msgTime; }
QDateTime ChatsContentModelData::groupTime() const { return m_d->groupTime; }
int ChatsContentModelData::msgState() const { return m_d->msgState; }
int ChatsContentModelData::chatsType() const { return m_d->chatsType; }
QString ChatsContentModelData::msgGuid() const { return m_d->msgGuid; }

void ChatsContentModelData::setClientId(qulonglong v) {
    m_d->clientId = v;
    emit clientIdChanged(v);
}
void ChatsContentModelData::setClientName(const QString& v) {
    m_d->clientName = v;
    emit clientNameChanged(v);
}
void ChatsContentModelData::setContent(const QString& v) {
    if (m_d->content == v) return;
    m_d->content = v;
    emit contentChanged(v);
}
void ChatsContentModelData::setMsgId(qlonglong v) {
    if (m_d->msgId == v) return;
    m_d->msgId = v;
    emit msgIdChanged(v);
}
void ChatsContentModelData::setMsgTime(const QDateTime& v) {
    // QDateTime compares moments, not notation: 14:00 at UTC+2 after 12:00 UTC counts as
    // unchanged, and the stored value stays in UTC.
    if (m_d->msgTime == v) return;
    m_d->msgTime = v;
    emit msgTimeChanged(v);
}
void ChatsContentModelData::setGroupTime(const QDateTime& v) {
    m_d->groupTime = v;
    emit groupTimeChanged(v);
}
void ChatsContentModelData::setMsgState(int v) {
    m_d->msgState = v;
    emit msgStateChanged(v);
}
void ChatsContentModelData::setChatsType(int v) {
    m_d->chatsType = v;
    emit chatsTypeChanged(v);
}
void ChatsContentModelData::setMsgGuid(const QString& v) {
    m_d->msgGuid = v;
    emit msgGuidChanged(v);
}
