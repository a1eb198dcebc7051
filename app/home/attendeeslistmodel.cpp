/*
 * Holds its own heap copies of the attendees and offers their fields to a view by role. append
 * adds one copy at the end and clear frees them all; both wrap the change in the model's begin and
 * end calls and announce the count afterwards.
 */
#include "home/attendeeslistmodel.h"

#include <QDebug>

AttendeesListModel::AttendeesListModel(QObject* parent) : QAbstractListModel(parent) {
    qRegisterMetaType<AttendeesInfo>("AttendeesInfo");
    qRegisterMetaType<QVector<AttendeesInfo>>("QVector<AttendeesInfo>");
}

AttendeesListModel::~AttendeesListModel() { clear(); }

// A list: rows only under the root.
int AttendeesListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant AttendeesListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // An invalid index has row -1 and ends here.
    if (row < 0 || row >= m_rows.size()) return {};
    const AttendeesInfo* info = m_rows.at(row);
    switch (role) {
        case NameRole:
            return info->name;
        case RoleRole:
            return info->role;
        case EmailRole:
            return info->email;
        default:
            return {};
    }
}

QHash<int, QByteArray> AttendeesListModel::roleNames() const {
    return {{NameRole, "name"}, {RoleRole, "role"}, {EmailRole, "email"}};
}

void AttendeesListModel::setCount(int /*count*/) { emit countChanged(count()); }

bool AttendeesListModel::append(const AttendeesInfo& info) {
    const int row = count();
    // Views must be told before the list changes. With 3 rows present, the new one is row 3.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(new AttendeesInfo(info));
    endInsertRows();
    emit countChanged(count());
    return true;
}

void AttendeesListModel::clear() {
    beginResetModel();
    // This frees the objects but leaves their pointers in the list, so the list has to be emptied
    // before the reset ends.
    qDeleteAll(m_rows);
    m_rows.clear();
    endResetModel();
    emit countChanged(0);
}
