/*
 * Serves a flat list of name and type records to Qt views. Changes to the rows sit between the
 * begin and end calls that keep attached views in step, and data() reads through the range-checked
 * item().
 */
#include "settings/devinfomodel.h"

DevInfoModel::DevInfoModel(QObject* parent) : QAbstractListModel(parent) {}

DevInfoModel::~DevInfoModel() = default;

int DevInfoModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant DevInfoModel::data(const QModelIndex& index, int role) const {
    // A row out of range yields null here and so an invalid QVariant.
    const DevInfoItem* row = index.isValid() ? item(index.row()) : nullptr;
    if (!row) return QVariant();
    if (role == NameRole) return row->name;
    if (role == TypeRole) return row->type;
    return QVariant();
}

QHash<int, QByteArray> DevInfoModel::roleNames() const { return {{NameRole, "name"}, {TypeRole, "type"}}; }

void DevInfoModel::append(const DevInfoItem& item) {
    beginInsertRows(QModelIndex(), count(), count());
    m_rows.push_back(std::make_unique<DevInfoItem>(item));
    endInsertRows();
}

void DevInfoModel::prepend(const DevInfoItem& item) {
    beginInsertRows(QModelIndex(), 0, 0);
    // Only the pointers shift; records stay put, so a pointer from item() holds until clear().
    m_rows.insert(m_rows.begin(), std::make_unique<DevInfoItem>(item));
    endInsertRows();
}

void DevInfoModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

const DevInfoItem* DevInfoModel::item(int row) const {
    return row >= 0 && row < count() ? m_rows[static_cast<size_t>(row)].get() : nullptr;
}
