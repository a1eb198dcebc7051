#include "home/inviterlistmodel.h"

#include <QDebug>

InviterListModel::InviterListModel(QObject* parent) : QAbstractListModel(parent) {}

InviterListModel::~InviterListModel() {
    qDebug() << "~~~~~InviterListModel";
    clear();
}

int InviterListModel::rowCount(const QModelIndex& /*parent*/) const { return m_rows.size(); }

QVariant InviterListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return QVariant();
    const InviterInfo& row = m_rows.at(index.row());
    if (role == NameRole) return row.name;
    if (role == EmailRole) return row.email;
    return QVariant();
}

QHash<int, QByteArray> InviterListModel::roleNames() const { return {{NameRole, "name"}, {EmailRole, "email"}}; }

void InviterListModel::setCount(int /*count*/) { emit countChanged(m_rows.size()); }

bool InviterListModel::append(const InviterInfo& info) {
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(info);
    endInsertRows();
    emit countChanged(m_rows.size());
    return true;
}

void InviterListModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
    emit countChanged(0);
}
