#include "home/vlsearchhistoricalmodel.h"

VlSearchHistoricalModel::VlSearchHistoricalModel(QObject* parent) : QAbstractListModel(parent) {}

VlSearchHistoricalModel::~VlSearchHistoricalModel() = default;

int VlSearchHistoricalModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant VlSearchHistoricalModel::data(const QModelIndex& index, int role) const {
    if (role != NameRole || !index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return QVariant();
    return m_rows.at(index.row());
}

QHash<int, QByteArray> VlSearchHistoricalModel::roleNames() const { return {{NameRole, "name"}}; }

void VlSearchHistoricalModel::setCount(int count) {
    m_count = count;
    emit countChanged(count);
}

void VlSearchHistoricalModel::append(const QString& text) { insertAt(m_rows.size(), text); }

void VlSearchHistoricalModel::prepend(const QString& text) { insertAt(0, text); }

void VlSearchHistoricalModel::insertAt(int row, const QString& text) {
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, text);
    endInsertRows();
    setCount(m_rows.size());
}

void VlSearchHistoricalModel::removeAt(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    setCount(m_rows.size());
}

void VlSearchHistoricalModel::clear() {
    while (!m_rows.isEmpty()) removeAt(0);
}

bool VlSearchHistoricalModel::at(int row, QString& text) const {
    if (row < 0 || row >= m_rows.size()) return false;
    text = m_rows.at(row);
    return true;
}

int VlSearchHistoricalModel::indexOf(const QString& text) const { return m_rows.indexOf(text); }
