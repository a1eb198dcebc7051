/*
 * Keeps the texts in a list for display and in a hash for the way back from text to row. append is
 * the sole writer and fills both, so they stay in step.
 */
#include "home/schedulemeetingtimemodel.h"

ScheduleMeetingTimeModel::ScheduleMeetingTimeModel(QObject* parent) : QAbstractListModel(parent) {}

ScheduleMeetingTimeModel::~ScheduleMeetingTimeModel() = default;

int ScheduleMeetingTimeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_texts.size();
}

QVariant ScheduleMeetingTimeModel::data(const QModelIndex& index, int role) const {
    if (role != TextRole || !index.isValid() || index.row() < 0 || index.row() >= m_texts.size()) return {};
    return m_texts.at(index.row());
}

QHash<int, QByteArray> ScheduleMeetingTimeModel::roleNames() const { return {{TextRole, "text"}}; }

void ScheduleMeetingTimeModel::append(const QString& text) {
    const int row = m_texts.size();
    beginInsertRows(QModelIndex(), row, row);
    m_texts.append(text);
    // insert replaces an earlier entry: after "a", "b", "a", indexOf("a") is 2, while textAt(0)
    // still gives "a".
    m_index.insert(text, row);
    endInsertRows();
}

QString ScheduleMeetingTimeModel::textAt(int row) const {
    return row >= 0 && row < m_texts.size() ? m_texts.at(row) : QString();
}

int ScheduleMeetingTimeModel::indexOf(const QString& text) const { return m_index.value(text, -1); }

// Changes capacity only; the row count stays, so no model signal is due.
void ScheduleMeetingTimeModel::reserve(int n) {
    m_texts.reserve(n);
    m_index.reserve(n);
}
