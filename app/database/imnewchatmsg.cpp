/*
 * Keeps the six values of a summary in a heap-allocated Data that each object owns alone, so
 * changing a copy leaves its source untouched. Getters read straight from that block. Each setter
 * compares first, stores, then emits, so a directly connected slot already reads the new value.
 * Copy construction clones the block in one step, while assignment runs through the setters.
 */
#include "database/imnewchatmsg.h"

#include <QByteArray>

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
    if (this == &other) return *this;
    // The signals go out one by one, so a directly connected slot can meet the new destId beside
    // the old msgSource.
    setDestId(other.m_d->destId);
    setDisplayName(other.m_d->displayName);
    setMsgSource(other.m_d->msgSource);
    setNewMsgCount(other.m_d->newMsgCount);
    setLastMsgId(other.m_d->lastMsgId);
    setLocalMsgUuid(other.m_d->localMsgUuid);
    return *this;
}
// Defaulted here because unique_ptr needs the complete Data to delete it.
ImNewChatMsg::~ImNewChatMsg() = default;

void ImNewChatMsg::registerMetaTypes() {
    qRegisterMetaType<ImNewChatMsg>("ImNewChatMsg");
    const QByteArray list = QByteArrayLiteral("QVector<") + QByteArray("ImNewChatMsg") + '>';
    qRegisterMetaType<QVector<ImNewChatMsg>>(list.constData());
}

qulonglong ImNewChatMsg::destId() const { return m_d->destId; }
// The reference points into this object's Data: it dies with the object and shows later setter
// calls.
const QString& ImNewChatMsg::displayName() const { return m_d->displayName; }
int ImNewChatMsg::msgSource() const { return m_d->msgSource; }
uint ImNewChatMsg::newMsgCount() const { return m_d->newMsgCount; }
qulonglong ImNewChatMsg::lastMsgId() const { return m_d->lastMsgId; }
const QString& ImNewChatMsg::localMsgUuid() const { return m_d->localMsgUuid; }

void ImNewChatMsg::setDestId(qulonglong v) {
    if (m_d->destId == v) return;
    m_d->destId = v;
    emit destIdChanged(v);
}
void ImNewChatMsg::setDisplayName(const QString& v) {
    if (m_d->displayName == v) return;
    m_d->displayName = v;
    emit displayNameChanged(v);
}
void ImNewChatMsg::setMsgSource(int v) {
    if (m_d->msgSource == v) return;
    m_d->msgSource = v;
    emit msgSourceChanged(v);
}
void ImNewChatMsg::setNewMsgCount(uint v) {
    if (m_d->newMsgCount == v) return;
    m_d->newMsgCount = v;
    emit newMsgCountChanged(v);
}
void ImNewChatMsg::setLastMsgId(qulonglong v) {
    if (m_d->lastMsgId == v) return;
    m_d->lastMsgId = v;
    emit lastMsgIdChanged(v);
}
void ImNewChatMsg::setLocalMsgUuid(const QString& v) {
    if (m_d->localMsgUuid == v) return;
    m_d->localMsgUuid = v;
    emit localMsgUuidChanged(v);
}
