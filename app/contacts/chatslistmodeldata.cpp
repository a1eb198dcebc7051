/*
 * Keeps the values of one chat row in a private block behind m_d, which the getters read and the
 * setters write before they emit. The copy constructor duplicates the block whole, while copyFrom
 * and operator== name the fields one by one, so a new field must be added to those two by hand.
 * userState is the exception in all three: it belongs to one object and does not travel with a
 * copy. Nothing here locks, so calls have to stay on one thread.
 */
#include "contacts/chatslistmodeldata.h"

#include "contacts/chatscontentmodel.h"

struct ChatsListModelData::Data {
    qulonglong clientId = 0;
    QString clientName;
    int source = 0;
    QDateTime lastMsgTime;
    QString lastMsgContent;
    int unReadCount = 0;
    // A bare address: duplicating Data duplicates the pointer, not the model, so a copied row
    // points at the source's messages until setContentModel gives it another.
    ChatsContentModel* contentModel = nullptr;
    qulonglong lastMsgId = 0;
    int userState = 0;
    bool active = false;
    bool isFriend = false;
    QString headColor = QStringLiteral("lightBlue");
    bool temporary = false;
    bool loaded = false;
};

ChatsListModelData::ChatsListModelData(QObject* parent) : QObject(parent), m_d(new Data) {}

// QObject cannot be copied, so the base starts fresh and the source's signal connections are not
// carried over. A source with userState 3 yields a copy with 0, and the two still compare equal.
ChatsListModelData::ChatsListModelData(const ChatsListModelData& other) : QObject(nullptr), m_d(new Data(*other.m_d)) {
    m_d->userState = 0;
}

// Defaulted here because unique_ptr needs the complete Data to delete it; in the header, where
// Data is only declared, this would not compile.
ChatsListModelData::~ChatsListModelData() = default;

// Signals go out one by one, so a slot on clientIdChanged still reads the old source; wait for the
// last one, loadedChanged, before using the pair as a key. The target keeps its own userState,
// whereas the copy constructor resets it.
void ChatsListModelData::copyFrom(const ChatsListModelData& o) {
    if (this == &o) return;
    setClientId(o.m_d->clientId);
    setClientName(o.m_d->clientName);
    setSource(o.m_d->source);
    setLastMsgTime(o.m_d->lastMsgTime);
    setLastMsgContent(o.m_d->lastMsgContent);
    setUnReadCount(o.m_d->unReadCount);
    setActive(o.m_d->active);
    setIsFriend(o.m_d->isFriend);
    setHeadColor(o.m_d->headColor);
    setContentModel(o.m_d->contentModel);
    setTemporary(o.m_d->temporary);
    setLastMsgId(o.m_d->lastMsgId);
    setLoaded(o.m_d->loaded);
}

// contentModel is compared by address: two rows with equal messages in separate models are
// unequal.
bool ChatsListModelData::operator==(const ChatsListModelData& o) const {
    return m_d->clientId == o.m_d->clientId && m_d->clientName == o.m_d->clientName && m_d->source == o.m_d->source &&
           m_d->lastMsgTime == o.m_d->lastMsgTime && m_d->lastMsgContent == o.m_d->lastMsgContent &&
           m_d->unReadCount == o.m_d->unReadCount && m_d->active == o.m_d->active && m_d->isFriend == o.m_d->isFriend &&
           m_d->headColor == o.m_d->headColor && m_d->contentModel == o.m_d->contentModel &&
           m_d->temporary == o.m_d->temporary && m_d->lastMsgId == o.m_d->lastMsgId && m_d->loaded == o.m_d->loaded;
}

qulonglong ChatsListModelData::clientId() const { return m_d->clientId; }
QString ChatsListModelData::clientName() const { return m_d->clientName; }
int ChatsListModelData::source() const { return m_d->source; }
QDateTime ChatsListModelData::lastMsgTime() const { return m_d->lastMsgTime; }
QString ChatsListModelData::lastMsgContent() const { return m_d->lastMsgContent; }
int ChatsListModelData::unReadCount() const { return m_d->unReadCount; }
ChatsContentModel* ChatsListModelData::contentModel() const { return m_d->contentModel; }
qulonglong ChatsListModelData::lastMsgId() const { return m_d->lastMsgId; }
int ChatsListModelData::userState() const { return m_d->userState; }
bool ChatsListModelData::active() const { return m_d->active; }
bool ChatsListModelData::isFriend() const { return m_d->isFriend; }
QString ChatsListModelData::headColor() const { return m_d->headColor; }
bool ChatsListModelData::temporary() const { return m_d->temporary; }
bool ChatsListModelData::loaded() const { return m_d->loaded; }

// As in the other setters, the value is stored before the signal, so a slot that reads back sees
// the new one. There is no check for an unchanged value: a slot that sets the same property again
// would recurse.
void ChatsListModelData::setClientId(qulonglong v) {
    m_d->clientId = v;
    emit clientIdChanged(v);
}
void ChatsListModelData::setClientName(const QString& v) {
    m_d->clientName = v;
    emit clientNameChanged(v);
}
void ChatsListModelData::setSource(int v) {
    m_d->source = v;
    emit sourceChanged(v);
}
void ChatsListModelData::setLastMsgTime(const QDateTime& v) {
    m_d->lastMsgTime = v;
    emit lastMsgTimeChanged(v);
}
void ChatsListModelData::setLastMsgContent(const QString& v) {
    m_d->lastMsgContent = v;
    emit lastMsgContentChanged(v);
}
void ChatsListModelData::setUnReadCount(int v) {
    m_d->unReadCount = v;
    emit unReadCountChanged(v);
}
void ChatsListModelData::setContentModel(ChatsContentModel* v) {
    m_d->contentModel = v;
    emit contentModelChanged(v);
}
void ChatsListModelData::setLastMsgId(qulonglong v) {
    m_d->lastMsgId = v;
    emit lastMsgIdChanged(v);
}
void ChatsListModelData::setUserState(int v) {
    m_d->userState = v;
    emit userStateChanged(v);
}
void ChatsListModelData::setActive(bool v) {
    m_d->active = v;
    // The signal's parameter is an int, so listeners receive 1 or 0 here.
    emit activeChanged(v);
}
void ChatsListModelData::setIsFriend(bool v) {
    m_d->isFriend = v;
    emit isFriendChanged(v);
}
void ChatsListModelData::setHeadColor(const QString& v) {
    m_d->headColor = v;
    emit headColorChanged(v);
}
void ChatsListModelData::setTemporary(bool v) {
    m_d->temporary = v;
    emit temporaryChanged(v);
}
void ChatsListModelData::setLoaded(bool v) {
    m_d->loaded = v;
    emit loadedChanged(v);
}
