#include "contacts/imcontactsmodel.h"

#include "contacts/imcontactsmodeldata.h"

ImContactsModel::ImContactsModel(QObject* parent) : QAbstractListModel(parent) {}

ImContactsModel::~ImContactsModel() = default;

int ImContactsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant ImContactsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    if (role == DataRole) return QVariant::fromValue(static_cast<QObject*>(m_rows.at(index.row())));
    return {};
}

QHash<int, QByteArray> ImContactsModel::roleNames() const { return {{DataRole, "modelData"}}; }

void ImContactsModel::clear() {
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    endResetModel();
}

void ImContactsModel::append(const ImContactsModelData& row) {
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    auto* copy = new ImContactsModelData(this);  // owned by the model
    copy->copyFrom(row);
    m_rows.append(copy);
    endInsertRows();
}
