/*
 * Serves message records to a view as a flat list with four named roles. The model owns heap
 * copies of the records: append adds one at the end between the insert notices, clear deletes them
 * inside a model reset, and both then announce the count.
 */
#include "home/msglistmodel.h"

#include <QDebug>

MsgListModel::MsgListModel(QObject* parent) : QAbstractListModel(parent) {
    qRegisterMetaType<MsgInfo>("MsgInfo");
    qRegisterMetaType<QVector<MsgInfo>>("QVector<MsgInfo>");
}

MsgListModel::~MsgListModel() { clear(); }

// A list: rows only under the root.
int MsgListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant MsgListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // An invalid index has row -1, so it ends here too.
    if (row < 0 || row >= m_rows.size()) return {};
    const MsgInfo* info = m_rows.at(row);
    switch (role) {
        case NameRole:
            return info->name;
        case MsgRole:
            return info->msg;
        case EmailRole:
            return info->email;
        case TimeRole:
            return info->time;
        default:
            return {};
    }
}

QHash<int, QByteArray> MsgListModel::roleNames() const {
    return {{NameRole, "name"}, {MsgRole, "msg"}, {EmailRole, "email"}, {TimeRole, "time"}};
}

// A write cannot change the size; it only announces the real count again.
void MsgListModel::setCount(int /*count*/) { emit countChanged(count()); }

bool MsgListModel::append(const MsgInfo& info) {
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(new MsgInfo(info));
    endInsertRows();
    emit countChanged(count());
    return true;
}

void MsgListModel::clear() {
    beginResetModel();
    // This leaves dangling pointers in the list, so it must be emptied before the reset ends and
    // views read again.
    qDeleteAll(m_rows);
    m_rows.clear();
    endResetModel();
    emit countChanged(0);
}
