/*
 * Presents countries as a flat list in the order they were appended. Each row is a heap copy owned
 * by the model, and data() reads code or name from it by role.
 */
#include "settings/phonecallcountrymodel.h"

PhoneCallCountryModel::PhoneCallCountryModel(QObject* parent) : QAbstractListModel(parent) {}

PhoneCallCountryModel::~PhoneCallCountryModel() = default;

int PhoneCallCountryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant PhoneCallCountryModel::data(const QModelIndex& index, int role) const {
    // The range test guards the unchecked vector access that follows.
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const PhoneCallCountryModelData& row = *m_rows[static_cast<size_t>(index.row())];
    if (role == CountryCodeRole) return row.countryCode();
    if (role == CountryNameRole) return row.countryName();
    return {};
}

QHash<int, QByteArray> PhoneCallCountryModel::roleNames() const {
    return {{CountryCodeRole, "countryCode"}, {CountryNameRole, "countryName"}};
}

void PhoneCallCountryModel::append(const PhoneCallCountryModelData& data) {
    // Taken before the insertion: with two rows present, the new one is row 2.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    // The record is a QObject, so this relies on its own copy constructor; the copy has no parent
    // and the unique_ptr is its sole owner.
    m_rows.push_back(std::make_unique<PhoneCallCountryModelData>(data));
    m_rowByCode.insert(data.countryCode(), row);
    m_rowByName.insert(data.countryName(), row);
    endInsertRows();
}

void PhoneCallCountryModel::clear() {
    beginResetModel();
    m_rowByCode.clear();
    m_rowByName.clear();
    m_rows.clear();
    endResetModel();
}
