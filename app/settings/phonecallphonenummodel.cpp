/*
 * Shows a list of phone numbers as model rows in the order they were appended. Both changing
 * methods announce themselves to the views, so a view can keep the model while it is emptied.
 */
#include "settings/phonecallphonenummodel.h"

PhoneCallPhoneNumModel::PhoneCallPhoneNumModel(QObject* parent) : QAbstractListModel(parent) {}

PhoneCallPhoneNumModel::~PhoneCallPhoneNumModel() = default;

int PhoneCallPhoneNumModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_numbers.size();
}

QVariant PhoneCallPhoneNumModel::data(const QModelIndex& index, int role) const {
    // Guards the at() below, which requires an index within the list.
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= m_numbers.size()) return {};
    return role == PhoneNumRole ? QVariant(m_numbers.at(index.row())) : QVariant();
}

QHash<int, QByteArray> PhoneCallPhoneNumModel::roleNames() const { return {{PhoneNumRole, "phoneNum"}}; }

void PhoneCallPhoneNumModel::append(const QString& number) {
    // The old size is the new row's index. Repeats are not filtered: the same number appended
    // twice takes two rows.
    const int row = m_numbers.size();
    beginInsertRows(QModelIndex(), row, row);
    m_numbers.append(number);
    m_rowByNumber.insert(number, row);
    endInsertRows();
}

void PhoneCallPhoneNumModel::clear() {
    beginResetModel();
    m_numbers.clear();
    m_rowByNumber.clear();
    endResetModel();
}
