/*
 * Holds the chat list's rows in display order and serves them to the views by role. Id and source
 * together identify a chat, and indexOfChat is the one search behind the lookups. Changes to the
 * row list are wrapped in the begin and end calls Qt requires, so views stay in step. The unread
 * and temporary totals are stored separately: appending and removing adjust them by the row's
 * share, while the refresh methods recount them after rows were changed directly.
 */
#include "contacts/chatslistmodel.h"

#include <QDebug>

#include "contacts/chatscontentmodel.h"
#include "contacts/chatslistmodeldata.h"

ChatsListModel::ChatsListModel(QObject* parent) : QAbstractListModel(parent) {}

// The rows are also children of the model, so QObject's destructor deletes them right after this,
// before the deletions posted by clear come due.
ChatsListModel::~ChatsListModel() { clear(); }

// The list is flat: a valid parent means a row, and rows have no children.
int ChatsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant ChatsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const ChatsListModelData* r = m_rows.at(index.row());
    if (r == nullptr) return {};
    switch (role) {
        case ClientIdRole:
            return QVariant::fromValue<qulonglong>(r->clientId());
        case ClientNameRole:
            return r->clientName();
        case SourceRole:
            return r->source();
        case LastMsgTimeRole:
            // Handed out as whole seconds since 1970. An invalid time becomes 4294967295, which is
            // -1 as an unsigned number.
            return QVariant::fromValue<uint>(r->lastMsgTime().toTime_t());
        case LastMsgContentRole:
            return r->lastMsgContent();
        case UnReadCountRole:
            return r->unReadCount();
        case ItemActiveRole:
            return r->active();
        case IsFriendRole:
            return r->isFriend();
        case HeadColorRole:
            return r->headColor();
        case ContentModelRole:
            return QVariant::fromValue(r->contentModel());
        case TemporaryRole:
            return r->temporary();
        case LastMsgIdRole:
            return QVariant::fromValue<qulonglong>(r->lastMsgId());
        case LoadedRole:
            return r->loaded();
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatsListModel::roleNames() const {
    return {{ClientIdRole, "clientId"},
            {ClientNameRole, "clientName"},
            {SourceRole, "source"},
            {LastMsgTimeRole, "lastMsgTime"},
            {LastMsgContentRole, "lastMsgContent"},
            {UnReadCountRole, "unReadCount"},
            {ItemActiveRole, "itemActive"},
            {IsFriendRole, "isFriend"},
            {HeadColorRole, "headColor"},
            {ContentModelRole, "contentModel"},
            {TemporaryRole, "temporary"},
            {LastMsgIdRole, "lastMsgId"},
            {LoadedRole, "loaded"}};
}

void ChatsListModel::setAllUnReadCount(int v) {
    m_allUnReadCount = v;
    emit allUnReadCountChanged(v);
}

void ChatsListModel::setTemporaryCount(int v) {
    m_temporaryCount = v;
    emit temporaryCountChanged(v);
}

// targetIndex is the position after the row has been taken out: in A B C D, moving 2 to 0 gives C
// A B D, and moving 0 to 2 gives B C A D. Views see a removal and an insertion, but the row object
// is the same, so pointers to it stay valid and the totals need no change.
bool ChatsListModel::moveModelInfo(int srcIndex, int targetIndex) {
    if (srcIndex < 0 || srcIndex >= m_rows.size() || targetIndex < 0 || targetIndex >= m_rows.size()) return false;
    beginRemoveRows(QModelIndex(), srcIndex, srcIndex);
    ChatsListModelData* row = m_rows.takeAt(srcIndex);
    endRemoveRows();
    beginInsertRows(QModelIndex(), targetIndex, targetIndex);
    m_rows.insert(targetIndex, row);
    endInsertRows();
    return true;
}

ChatsListModelData* ChatsListModel::findListModelDataById(qulonglong id, int source) const {
    const int i = indexOfChat(id, source);
    return i < 0 ? nullptr : m_rows.at(i);
}

ChatsListModelData* ChatsListModel::findListModelDataByIndex(int index) const {
    return index < 0 || index >= m_rows.size() ? nullptr : m_rows.at(index);
}

// Does not look for an existing row with the same id and source; callers check first. The returned
// row remains the model's property.
ChatsListModelData* ChatsListModel::appendChat(const ChatsListModelData& chat) {
    const int n = m_rows.size();
    beginInsertRows(QModelIndex(), n, n);
    auto* row = new ChatsListModelData(this);  // owned by the model
    row->copyFrom(chat);
    // Set after copyFrom, so the row ends up with its own model whatever the template carried.
    row->setContentModel(new ChatsContentModel(row));  // owned by the row
    m_rows.append(row);
    // Adds only the new row's share: a total of 5 and a row with 3 unread give 8.
    setAllUnReadCount(m_allUnReadCount + row->unReadCount());
    if (row->temporary()) setTemporaryCount(m_temporaryCount + 1);
    endInsertRows();
    return row;
}

bool ChatsListModel::removeChat(int index) {
    if (index < 0 || index >= m_rows.size()) return false;
    beginRemoveRows(QModelIndex(), index, index);
    ChatsListModelData* row = m_rows.takeAt(index);
    if (row != nullptr) {
        // Subtracts the count the row has now, so the total must already include any direct change
        // to that row.
        setAllUnReadCount(m_allUnReadCount - row->unReadCount());
        if (row->temporary()) setTemporaryCount(m_temporaryCount - 1);
        // Deletion waits for the event loop, so code up the call chain that still holds the row
        // can finish with it.
        row->deleteLater();
    }
    endRemoveRows();
    return true;
}

bool ChatsListModel::updateChat(int index, const ChatsListModelData& chat) {
    if (index < 0 || index >= m_rows.size() || m_rows.at(index) == nullptr) return false;
    ChatsListModelData* row = m_rows.at(index);
    // The row keeps its own message model.
    ChatsContentModel* own = row->contentModel();
    row->copyFrom(chat);
    row->setContentModel(own);
    const QModelIndex mi = createIndex(index, 0);
    QVector<int> roles;
    // Walks the enum from its first to its last value, so a role placed outside ClientIdRole to
    // LoadedRole would not be announced.
    for (int r = ClientIdRole; r <= LoadedRole; ++r) roles << r;
    emit dataChanged(mi, mi, roles);
    // copyFrom may have switched the temporary flag either way, so the rows are counted again.
    refreshTemporaryCount();
    return true;
}

void ChatsListModel::clear() {
    beginResetModel();
    for (ChatsListModelData* r : qAsConst(m_rows))
        if (r != nullptr) r->deleteLater();
    m_rows.clear();
    // Both totals are zeroed before the reset ends, so a view that reloads on it does not read old
    // numbers.
    setAllUnReadCount(0);
    setTemporaryCount(0);
    endResetModel();
}

// Changes one value of one chat and announces just that role. The value is converted to the role's
// type, and a value that cannot be converted arrives as that type's default, such as 0 or an empty
// string.
bool ChatsListModel::setChatData(qulonglong id, int source, int role, const QVariant& value) {
    const int index = indexOfChat(id, source);
    if (index < 0) return false;
    ChatsListModelData* r = m_rows.at(index);
    switch (role) {
        case ClientIdRole:
            // Id and source are the search key, so after changing either one the chat is found
            // only under the new value.
            r->setClientId(value.toULongLong());
            break;
        case ClientNameRole:
            r->setClientName(value.toString());
            break;
        case SourceRole:
            r->setSource(value.toInt());
            break;
        case LastMsgTimeRole:
            // Expects a date and time, unlike data, which returns this role as seconds.
            r->setLastMsgTime(value.toDateTime());
            break;
        case LastMsgContentRole:
            r->setLastMsgContent(value.toString());
            break;
        case UnReadCountRole:
            r->setUnReadCount(value.toInt());
            break;
        case ItemActiveRole:
            // Any non-zero number means active; a bool true converts to 1.
            r->setActive(value.toULongLong() != 0);
            break;
        case IsFriendRole:
            r->setIsFriend(value.toBool());
            break;
        case HeadColorRole:
            r->setHeadColor(value.toString());
            break;
        case TemporaryRole:
            r->setTemporary(value.toBool());
            // A recount stays right even when the flag already had this value, where adding or
            // subtracting one would not.
            refreshTemporaryCount();
            break;
        case LastMsgIdRole:
            r->setLastMsgId(value.toULongLong());
            break;
        case LoadedRole:
            r->setLoaded(value.toBool());
            break;
        default:
            // ContentModelRole ends here too: a row's message model cannot be replaced this way.
            // Nothing is announced.
            return false;
    }
    const QModelIndex mi = createIndex(index, 0);
    emit dataChanged(mi, mi, {role});
    return true;
}

bool ChatsListModel::containsChat(qulonglong id, int source) const { return indexOfChat(id, source) >= 0; }

// Null means that the chat is not in the list or that its row has no message model.
ChatsContentModel* ChatsListModel::contentModelById(qulonglong id, int source) const {
    const ChatsListModelData* r = findListModelDataById(id, source);
    return r == nullptr ? nullptr : r->contentModel();
}

// Scans from the top and returns the first match. The same id under another source is a different
// chat.
int ChatsListModel::indexOfChat(qulonglong id, int source) const {
    for (int i = 0; i < m_rows.size(); ++i) {
        const ChatsListModelData* r = m_rows.at(i);
        if (r != nullptr && r->clientId() == id && r->source() == source) return i;
    }
    return -1;
}

// To be called after setUnReadCount on a row, which does not touch the total. It emits even if the
// sum is the same.
void ChatsListModel::refreshAllUnReadCount() {
    int total = 0;
    for (const ChatsListModelData* r : qAsConst(m_rows))
        if (r != nullptr) total += r->unReadCount();
    setAllUnReadCount(total);
}

// Counts the flagged rows afresh, so it does not depend on the previous total being right.
void ChatsListModel::refreshTemporaryCount() {
    int total = 0;
    for (const ChatsListModelData* r : qAsConst(m_rows))
        if (r != nullptr && r->temporary()) ++total;
    setTemporaryCount(total);
}
