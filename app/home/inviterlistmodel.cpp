/*
 * Serves the invited users to Qt views as a flat list that grows one row at a time and is emptied
 * as a whole. Both changes run between the model's begin and end calls, which views need to stay
 * in step, and countChanged goes out only after the change is complete.
 */
#include "home/inviterlistmodel.h"

#include <QDebug>

InviterListModel::InviterListModel(QObject* parent) : QAbstractListModel(parent) {
    // Queued connections look argument types up at run time, so both are registered by name.
    qRegisterMetaType<InviterInfo>("InviterInfo");
    qRegisterMetaType<QVector<InviterInfo>>("QVector<InviterInfo>");
}

InviterListModel::~InviterListModel() { clear(); }

// A list: rows only under the root.
int InviterListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant InviterListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // Also catches an invalid index, whose row is -1.
    if (row < 0 || row >= m_rows.size()) return {};
    const InviterInfo* info = m_rows.at(row);
    switch (role) {
        case NameRole:
            return info->name;
        case EmailRole:
            return info->email;
        default:
            return {};
    }
}

QHash<int, QByteArray> InviterListModel::roleNames() const { return {{NameRole, "name"}, {EmailRole, "email"}}; }

void InviterListModel::setCount(int /*count*/) { emit countChanged(count()); }

bool InviterListModel::append(const InviterInfo& info) {
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(new InviterInfo(info));
    endInsertRows();
    emit countChanged(count());
    return true;
}

void InviterListModel::clear() {
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    endResetModel();
    emit countChanged(0);
}
