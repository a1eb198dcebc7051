/*
 * Offers a fixed table of reminder choices as a list model. The constructor copies the table row
 * by row through append, and data then serves the copies by role, so the table order is the row
 * order the views show.
 */
#include "home/schedulemeetingnotificationmodel.h"

#include <QCoreApplication>

namespace {

struct Choice {
    const char* nameCN;
    const char* nameUS;
    // Passed to the translator as the source text, which comes back unchanged when no translation
    // is found.
    const char* key;
    int minutes;
};

// Minutes count back from the start: one week is 7 * 1440 = 10080. The value 0 is a real choice,
// so "None" needs the -1.
const Choice kChoices[] = {
    {"无", "None", "VL00319", -1},
    {"会议开始时", "At time of meeting", "VL00858", 0},
    {"提前5分钟", "5 minutes before", "VL00859", 5},
    {"提前15分钟", "15 minutes before", "VL00860", 15},
    {"提前30分钟", "30 minutes before", "VL00861", 30},
    {"提前1小时", "1 hour before", "VL00862", 60},
    {"提前2小时", "2 hour before", "VL00863", 120},
    {"提前1天", "1 day before", "VL00864", 1440},
    {"提前2天", "2 days before", "VL00865", 2880},
    {"提前1周", "1 week before", "VL00866", 10080},
};

}  // namespace

ScheduleMeetingNotificationModel::ScheduleMeetingNotificationModel(QObject* parent) : QAbstractListModel(parent) {
    for (const Choice& c : kChoices) {
        ScheduleMeetingNotification row;
        row.nameCN = QString::fromUtf8(c.nameCN);
        row.nameUS = QString::fromUtf8(c.nameUS);
        // Translated once, at construction; a later change of language leaves the existing rows as
        // they are.
        row.lanKey = QCoreApplication::translate("ScheduleMeetingNotificationModel", c.key);
        row.value = c.minutes;
        append(row);
    }
}

ScheduleMeetingNotificationModel::~ScheduleMeetingNotificationModel() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int ScheduleMeetingNotificationModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of this flat list have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant ScheduleMeetingNotificationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const ScheduleMeetingNotification& row = m_rows.at(index.row());
    switch (role) {
        case NameCnRole:
            return row.nameCN;
        case NameUsRole:
            return row.nameUS;
        case LanKeyRole:
            return row.lanKey;
        case ValueRole:
            return row.value;
        default:
            return {};
    }
}

QHash<int, QByteArray> ScheduleMeetingNotificationModel::roleNames() const {
    return {{NameCnRole, "name_CN"}, {NameUsRole, "name_US"}, {LanKeyRole, "LanKey"}, {ValueRole, "value"}};
}

void ScheduleMeetingNotificationModel::append(const ScheduleMeetingNotification& row) {
    const int at = m_rows.size();
    // Must come before the list changes, with the row the new entry will get, or attached views
    // lose step with the model.
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(row);
    endInsertRows();
}
