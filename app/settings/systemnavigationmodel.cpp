/*
 * Keeps the page rows in a vector and reports changes to attached views through the
 * QAbstractListModel protocol. Additions, removals and clearing are bracketed by begin and end
 * calls, and an update is announced with dataChanged. Index arguments from QML pass through
 * inRange() before the vector is touched.
 */
#include "settings/systemnavigationmodel.h"

SystemNavigationModel::SystemNavigationModel(QObject* parent) : QAbstractListModel(parent) {}

SystemNavigationModel::~SystemNavigationModel() = default;

int SystemNavigationModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SystemNavigationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.parent().isValid() || !inRange(index.row())) return {};
    const SystemNavigationInfo* row = m_rows[static_cast<size_t>(index.row())].get();
    if (row == nullptr) return {};
    switch (role) {
        case PageKeyRole:
            return row->pageKey;
        case LanKeyRole:
            return row->lanKey;
        case LanDefaultRole:
            return row->lanDefault;
        default:
            return {};
    }
}

QHash<int, QByteArray> SystemNavigationModel::roleNames() const {
    return {{PageKeyRole, "pageKey"}, {LanKeyRole, "lanKey"}, {LanDefaultRole, "lanDefault"}};
}

bool SystemNavigationModel::addModeInfo(SystemNavigationInfo itemInfo) {
    // Taken before the insertion: with three rows present, the new one is announced as row 3.
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(std::make_unique<SystemNavigationInfo>(std::move(itemInfo)));
    endInsertRows();
    return true;
}

bool SystemNavigationModel::delModeInfo(int nIndex) {
    if (!inRange(nIndex)) return false;
    // Views must hear of the removal while the row still exists, so the erase stays between the
    // two calls.
    beginRemoveRows(QModelIndex(), nIndex, nIndex);
    m_rows.erase(m_rows.begin() + nIndex);
    endRemoveRows();
    return true;
}

bool SystemNavigationModel::updateModeInfo(int nIndex, SystemNavigationInfo info) {
    if (!inRange(nIndex)) return false;
    *m_rows[static_cast<size_t>(nIndex)] = std::move(info);
    // The row is overwritten in place, so its position and the view's selection survive.
    const QModelIndex at = index(nIndex);
    emit dataChanged(at, at, {PageKeyRole, LanKeyRole, LanDefaultRole});
    return true;
}

void SystemNavigationModel::clearModeInfo() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int SystemNavigationModel::count() const { return static_cast<int>(m_rows.size()); }

QString SystemNavigationModel::getPageKey(int index) const {
    return inRange(index) ? m_rows[static_cast<size_t>(index)]->pageKey : QString();
}

// The key is not checked against the rows, so it can be set before the list is filled.
void SystemNavigationModel::setInitPageKey(const QString& strKey) {
    m_initPageKey = strKey;
    emit initPageKeyChanged(strKey);
}
