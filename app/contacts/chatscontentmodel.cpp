/*
 * Holds one chat's messages as a flat list model for the view; callers append newer messages and
 * prepend older ones. Rows are copies owned by the model and released with deleteLater. On
 * insertion a row gets a group time, taken over from its neighbour when the two are close enough
 * in time. Later changes find their row by GUID or index and announce it through dataChanged. If
 * the parent is a chat-list row, appending also updates that row's last message text and time.
 */
#include "contacts/chatscontentmodel.h"

#include <QDebug>
#include <QVariantMap>

#include "contacts/chatscontentmodeldata.h"
#include "contacts/chatslistmodeldata.h"

ChatsContentModel::ChatsContentModel(QObject* parent) : QAbstractListModel(parent) {}

// The rows are still children of the model, so QObject's destructor frees them even if no event
// loop runs to carry out deleteLater.
ChatsContentModel::~ChatsContentModel() { clear(); }

int ChatsContentModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant ChatsContentModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const ChatsContentModelData* r = m_rows.at(index.row());
    if (r == nullptr) return {};
    switch (role) {
        case ClientIdRole:
            return QVariant::fromValue<qulonglong>(r->clientId());
        case ClientNameRole:
            return r->clientName();
        case MsgContentRole:
            return r->content();
        case MsgIdRole:
            return QVariant::fromValue<qint64>(r->msgId());
        case MsgTimeRole:
            // Both time roles go out as seconds since the epoch, while setMsgRole expects a
            // QDateTime for them.
            return QVariant::fromValue<uint>(r->msgTime().toTime_t());
        case GroupTimeRole:
            return QVariant::fromValue<uint>(r->groupTime().toTime_t());
        case MsgStateRole:
            return QVariant::fromValue<qint64>(r->msgState());
        case ChatsTypeRole:
            return QVariant::fromValue<qint64>(r->chatsType());
        case MsgGuidRole:
            return r->msgGuid();
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatsContentModel::roleNames() const {
    return {{ClientIdRole, "clientId"}, {ClientNameRole, "clientName"}, {MsgContentRole, "msgContent"},
            {MsgIdRole, "msgId"},       {MsgTimeRole, "msgTime"},       {GroupTimeRole, "groupTime"},
            {MsgStateRole, "msgState"}, {ChatsTypeRole, "chatsType"},   {MsgGuidRole, "msgGuid"}};
}

void ChatsContentModel::setClientId(qulonglong v) {
    m_clientId = v;
    emit clientIdChanged(v);
}

void ChatsContentModel::setChatsAtEnd(bool v) {
    m_chatsAtEnd = v;
    emit chatsAtEndChanged(v);
}

// Copies the message, so callers may pass a local object, as sendChatMsg does.
ChatsContentModelData* ChatsContentModel::makeRow(const ChatsContentModelData& msg) {
    auto* row = new ChatsContentModelData(this);  // owned by the model
    row->copyFrom(msg);
    return row;
}

bool ChatsContentModel::appendMsg(const ChatsContentModelData& msg) {
    QDateTime group = msg.msgTime();
    if (!m_rows.isEmpty() && m_rows.last() != nullptr) {
        const ChatsContentModelData* last = m_rows.last();
        // The gap is measured to the last message, not to the start of the group, so a group can
        // outlast the limit: with limit G, messages at 0, G and 2G all get group time 0. A message
        // dated before the last one gives a negative gap and joins too.
        if (last->msgTime().secsTo(msg.msgTime()) <= kGroupGapSecs) group = last->groupTime();
    }
    const int n = m_rows.size();
    beginInsertRows(QModelIndex(), n, n);
    ChatsContentModelData* row = makeRow(msg);
    // Set after the copy, so the computed time replaces whatever the message brought along.
    row->setGroupTime(group);
    m_rows.append(row);
    endInsertRows();
    // Done on append alone, as prepended messages are older. A first page is appended oldest
    // first, so its newest message is the one that remains.
    if (auto* chat = qobject_cast<ChatsListModelData*>(parent())) {
        chat->setLastMsgContent(msg.content());
        chat->setLastMsgTime(msg.msgTime());
    }
    return true;
}

bool ChatsContentModel::prependMsg(const ChatsContentModelData& msg) {
    QDateTime group = msg.msgTime();
    if (!m_rows.isEmpty() && m_rows.first() != nullptr) {
        const ChatsContentModelData* first = m_rows.first();
        // Joining takes over the group time of the later message: with a first row at 100 in group
        // 100, a close message at 90 also gets 100. Rows already present keep theirs, so no
        // dataChanged is needed.
        if (msg.msgTime().secsTo(first->msgTime()) <= kGroupGapSecs) group = first->groupTime();
    }
    beginInsertRows(QModelIndex(), 0, 0);
    ChatsContentModelData* row = makeRow(msg);
    row->setGroupTime(group);
    m_rows.prepend(row);
    endInsertRows();
    return true;
}

bool ChatsContentModel::removeMsgAt(int index) {
    if (index < 0 || index >= m_rows.size()) return false;
    beginRemoveRows(QModelIndex(), index, index);
    ChatsContentModelData* row = m_rows.takeAt(index);
    // Deferred, because a caller may still hold the pointer, as reSendChatMsg does during this
    // call.
    if (row != nullptr) row->deleteLater();
    endRemoveRows();
    return true;
}

// Overwrites the row in place and announces the listed roles together; the group times of
// neighbouring rows are not worked out again.
bool ChatsContentModel::updateMsgAt(int index, const ChatsContentModelData& msg) {
    if (index < 0 || index >= m_rows.size() || m_rows.at(index) == nullptr) return false;
    m_rows.at(index)->copyFrom(msg);
    const QModelIndex mi = createIndex(index, 0);
    emit dataChanged(mi, mi,
                     {ClientIdRole, ClientNameRole, MsgContentRole, MsgIdRole, MsgTimeRole, GroupTimeRole, MsgStateRole,
                      ChatsTypeRole, MsgGuidRole});
    return true;
}

int ChatsContentModel::indexOfMatch(const QVariant& match) const {
    const QString guid = match.toMap().value(QStringLiteral("msgGuid")).toString();
    // Without this test, an empty or missing GUID would match the first row that has none.
    if (guid.isEmpty()) return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i) != nullptr && m_rows.at(i)->msgGuid() == guid) return i;
    return -1;
}

// Changes one field of the row matched by GUID and announces that role alone. No match or an
// unknown role returns false without a signal.
bool ChatsContentModel::setMsgRole(const QVariant& match, int role, const QVariant& value) {
    const int index = indexOfMatch(match);
    if (index < 0 || m_rows.at(index) == nullptr) return false;
    ChatsContentModelData* r = m_rows.at(index);
    switch (role) {
        case ClientIdRole:
            r->setClientId(value.toULongLong());
            break;
        case ClientNameRole:
            r->setClientName(value.toString());
            break;
        case MsgContentRole:
            r->setContent(value.toString());
            break;
        case MsgGuidRole:
            r->setMsgGuid(value.toString());
            break;
        case MsgIdRole:
            r->setMsgId(value.toLongLong());
            break;
        case MsgStateRole:
            r->setMsgState(value.toInt());
            break;
        case ChatsTypeRole:
            r->setChatsType(value.toInt());
            break;
        case MsgTimeRole:
            r->setMsgTime(value.toDateTime());
            break;
        case GroupTimeRole:
            r->setGroupTime(value.toDateTime());
            break;
        default:
            return false;
    }
    const QModelIndex mi = createIndex(index, 0);
    emit dataChanged(mi, mi, {role});
    return true;
}

// The row stays the model's property; the pointer must not be kept beyond the row's removal or a
// clear().
ChatsContentModelData* ChatsContentModel::findMsgByGuid(const QString& guid) const {
    for (ChatsContentModelData* r : m_rows)
        if (r != nullptr && r->msgGuid() == guid) return r;
    return nullptr;
}

bool ChatsContentModel::removeMsgByGuid(const QString& guid) {
    // Returns straight after the removal, so the loop does not go on over a list that has shifted.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i) != nullptr && m_rows.at(i)->msgGuid() == guid) return removeMsgAt(i);
    return false;
}

int ChatsContentModel::indexOfMsgId(qint64 msgId) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i) != nullptr && m_rows.at(i)->msgId() == msgId) return i;
    return -1;
}

// value() gives null for an index out of range, which reSendChatMsg relies on.
ChatsContentModelData* ChatsContentModel::msgAt(int index) const { return m_rows.value(index); }

// Skips rows without a positive id, such as failed messages: ids 0, 57, 58 give 57. An empty
// model, or one without such ids, gives 0.
qint64 ChatsContentModel::firstMsgId() const {
    for (const ChatsContentModelData* r : m_rows)
        if (r != nullptr && r->msgId() > 0) return r->msgId();
    return 0;
}

// A full reset, also used when a chat is deselected. The parent row's last message text and time
// stay, so the chat list can go on showing them.
void ChatsContentModel::clear() {
    beginResetModel();
    for (ChatsContentModelData* r : qAsConst(m_rows))
        if (r != nullptr) r->deleteLater();
    m_rows.clear();
    endResetModel();
}
