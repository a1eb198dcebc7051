/*
 * Keeps the device rows in a vector and a map from device id to row number, so callers can work by
 * id while views work by row. Inserts and removals sit between the begin and end calls that
 * QAbstractListModel requires, and the map is brought up to date before the end call or
 * dataChanged, so a slot that reacts to the signal already finds ids at their new rows. Lookups by
 * id go through the map, which must therefore be rebuilt whenever rows move.
 */
#include "devices/bramblemodel.h"

#include <algorithm>

BrambleModel::BrambleModel(QObject* parent) : QAbstractListModel(parent) {}

BrambleModel::~BrambleModel() = default;

int BrambleModel::rowCount(const QModelIndex& parent) const {
    // A list: items have no children.
    if (parent.isValid()) return 0;
    return m_rows.size();
}

QVariant BrambleModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_rows.size()) return {};
    const BrambleModelData& d = m_rows[row];
    switch (role) {
        case BrambleIdRole:
            return d.brambleId();
        case BrambleNameRole:
            return d.brambleName();
        case BrambleStatusRole:
            return static_cast<int>(d.brambleStatus());
        default:
            return {};
    }
}

QHash<int, QByteArray> BrambleModel::roleNames() const {
    return {{BrambleIdRole, "brambleId"}, {BrambleNameRole, "brambleName"}, {BrambleStatusRole, "brambleStatus"}};
}

void BrambleModel::appendRow(const BrambleModelData& row) {
    const int position = m_rows.size();
    beginInsertRows(QModelIndex(), position, position);
    m_rows.append(BrambleModelData(row));
    // The new row goes behind all others, so no existing entry changes and a full rebuild is not
    // needed: with 3 rows it gets position 3.
    m_index[row.brambleId()] = position;
    endInsertRows();
}

void BrambleModel::appendRows(const QVector<BrambleModelData>& rows) {
    if (rows.isEmpty()) return;
    const int first = m_rows.size();
    // The last row is inclusive: 2 rows added to 3 are announced as 3 to 4.
    beginInsertRows(QModelIndex(), first, first + rows.size() - 1);
    for (const BrambleModelData& row : rows) m_rows.append(BrambleModelData(row));
    rebuildIndex();
    endInsertRows();
}

bool BrambleModel::removeRowAt(int position) {
    if (position < 0 || position >= m_rows.size()) return false;
    beginRemoveRows(QModelIndex(), position, position);
    m_rows.remove(position);
    // Rows behind the removed one have moved up by one, so their map entries would point one row
    // too far without this.
    rebuildIndex();
    endRemoveRows();
    return true;
}

bool BrambleModel::removeById(int id) {
    const auto it = m_index.constFind(id);
    if (it == m_index.constEnd()) return true;
    return removeRowAt(it.value());
}

bool BrambleModel::setDataById(int id, int role, const QVariant& value) {
    const auto it = m_index.constFind(id);
    if (it == m_index.constEnd()) return false;
    const int position = it.value();
    if (position < 0 || position >= m_rows.size()) return false;
    BrambleModelData& row = m_rows[position];
    switch (role) {
        case BrambleIdRole:
            row.setBrambleId(value.toInt());
            break;
        case BrambleNameRole:
            row.setBrambleName(value.toString());
            break;
        case BrambleStatusRole:
            row.setBrambleStatus(static_cast<BrambleModelData::BrambleStatus>(value.toInt()));
            break;
        default:
            break;
    }
    const QModelIndex at = index(position);
    emit dataChanged(at, at, {role});
    return true;
}

void BrambleModel::updateRows(const QVector<BrambleModelData>& rows) {
    if (rows.isEmpty()) return;
    for (const BrambleModelData& row : rows) {
        const auto it = m_index.constFind(row.brambleId());
        if (it == m_index.constEnd() || it.value() < 0 || it.value() >= m_rows.size()) continue;
        BrambleModelData copy(row);
        // The stored add time replaces the report's, because sortRows orders by it and a state
        // report must not move a device.
        copy.setAddTimestamp(m_rows[it.value()].addTimestamp());
        m_rows[it.value()] = copy;
    }
    // The announced signal even with no row (an empty range is no change to a view).
    if (m_rows.isEmpty()) return;
    emit dataChanged(index(0), index(m_rows.size() - 1), {BrambleNameRole, BrambleStatusRole});
}

void BrambleModel::sortRows() {
    if (m_rows.size() < 2) return;
    // Times 50, 70, 70 with ids 1, 9, 4 end up as ids 4, 9, 1. The id decides between equal times
    // because std::sort does not keep the order of equal elements.
    std::sort(m_rows.begin(), m_rows.end(), [](const BrambleModelData& a, const BrambleModelData& b) {
        if (a.addTimestamp() != b.addTimestamp()) return a.addTimestamp() > b.addTimestamp();
        return a.brambleId() < b.brambleId();
    });
    rebuildIndex();
    emit dataChanged(index(0), index(m_rows.size() - 1), {BrambleIdRole, BrambleNameRole, BrambleStatusRole});
}

void BrambleModel::clearRows() {
    if (m_rows.isEmpty()) return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    rebuildIndex();
    endRemoveRows();
}

// If two rows share an id, the later row wins the entry.
void BrambleModel::rebuildIndex() {
    m_index.clear();
    for (int i = 0; i < m_rows.size(); ++i) m_index[m_rows[i].brambleId()] = i;
}

BrambleModelData BrambleModel::rowAt(int position) const {
    if (position < 0 || position >= m_rows.size()) return BrambleModelData();
    return BrambleModelData(m_rows[position]);
}
