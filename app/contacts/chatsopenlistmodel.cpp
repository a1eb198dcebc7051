/*
 * Stores the open chats as heap entries and announces each change to the views through the begin
 * and end calls of QAbstractListModel, which must enclose the change to m_items. Searches by id
 * and source are linear scans that all go through indexOfOpenChat. The model frees its entries on
 * removal and on clear, so pointers obtained from openChats() must not be kept across either.
 */
#include "contacts/chatsopenlistmodel.h"

#include <QDebug>
#include <memory>

ChatsOpenListModel::ChatsOpenListModel(QObject* parent) : QAbstractListModel(parent) {}

ChatsOpenListModel::~ChatsOpenListModel() { clear(); }

// The list is flat: a valid parent is a row, and rows have no children.
int ChatsOpenListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_items.size(); }

QVariant ChatsOpenListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (row < 0 || row >= m_items.size() || m_items.at(row) == nullptr) return {};
    switch (role) {
        case ClientIdRole:
            return m_items.at(row)->clientId;
        case SourceRole:
            return m_items.at(row)->source;
        default:
            return {};
    }
}

QHash<int, QByteArray> ChatsOpenListModel::roleNames() const {
    return {{ClientIdRole, "clientId"}, {SourceRole, "source"}};
}

bool ChatsOpenListModel::appendOpenChat(const OpenChatItem& item) {
    // The new row's index equals the old size: with 3 entries the range is 3 to 3. Duplicates are
    // not rejected, and searches then find the first.
    beginInsertRows(QModelIndex(), m_items.size(), m_items.size());
    m_items.append(std::make_unique<OpenChatItem>(item).release());
    endInsertRows();
    return true;
}

void ChatsOpenListModel::removeOpenChatAt(int index) {
    if (index < 0 || index >= m_items.size()) return;
    beginRemoveRows(QModelIndex(), index, index);
    // The entry is freed when the function returns, after endRemoveRows, so it outlives the views'
    // handling of the removal.
    std::unique_ptr<OpenChatItem> gone(m_items.takeAt(index));
    endRemoveRows();
}

bool ChatsOpenListModel::updateOpenChat(int index, const OpenChatItem& item) {
    if (index < 0 || index >= m_items.size() || m_items.at(index) == nullptr) return false;
    *m_items[index] = item;
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at, {ClientIdRole, SourceRole});
    return true;
}

bool ChatsOpenListModel::removeOpenChat(qint64 id, int source) {
    const int index = indexOfOpenChat(id, source);
    if (index < 0) return false;
    removeOpenChatAt(index);
    return true;
}

bool ChatsOpenListModel::containsOpenChat(qint64 id, int source) const { return indexOfOpenChat(id, source) >= 0; }

int ChatsOpenListModel::indexOfOpenChat(qint64 id, int source) const {
    for (int i = 0; i < m_items.size(); ++i) {
        const OpenChatItem* item = m_items.at(i);
        if (item != nullptr && item->clientId == id && item->source == source) return i;
    }
    return -1;
}

// The target is the index after the move: in A B C D, moving 0 to 2 leaves B C D, and inserting at
// 2 gives B C A D. Views see a removal and an insertion, so state tied to the row, such as a
// selection, does not follow it.
void ChatsOpenListModel::moveOpenChat(int from, int to) {
    const int n = m_items.size();
    if (from < 0 || from >= n || to < 0 || to >= n) return;
    beginRemoveRows(QModelIndex(), from, from);
    OpenChatItem* item = m_items.takeAt(from);
    endRemoveRows();
    beginInsertRows(QModelIndex(), to, to);
    m_items.insert(to, item);
    endInsertRows();
}

// Ask before removing the entry, since the index must still point at it. In A B C, both 0 and 2
// give B.
qint64 ChatsOpenListModel::neighbourClientId(int index) const {
    const int n = m_items.size();
    if (index < 0 || index >= n) return -1;
    const OpenChatItem* next = nullptr;
    if (index == n - 1)
        next = n == 1 ? nullptr : m_items.at(index - 1);
    else
        next = m_items.at(index + 1);
    return next == nullptr ? -1 : next->clientId;
}

void ChatsOpenListModel::clear() {
    beginResetModel();
    for (OpenChatItem* item : m_items) std::unique_ptr<OpenChatItem> gone(item);
    m_items.clear();
    endResetModel();
}
