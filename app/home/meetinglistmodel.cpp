/*
 * Keeps the meetings twice: m_entries gives the rows and owns the copies, m_index finds a copy by
 * room id. append() and clear() change both together, inside the model's begin and end calls, and
 * set the count after them. Two entries of one room are allowed; the index then knows just the
 * later one, while searches by row find the first.
 */
#include "home/meetinglistmodel.h"

#include <QDebug>
#include <utility>

#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"

MeetingListModel::MeetingListModel(QObject* parent) : QAbstractListModel(parent) {}

MeetingListModel::~MeetingListModel() { clear(); }

int MeetingListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant MeetingListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_entries.size()) return {};
    const MeetingInfo* info = m_entries.at(row);
    if (info == nullptr) return {};
    switch (role) {
        case RoomIdRole:
            return info->roomId();
        case UserIdRole:
            return info->userId();
        case MeetingStatusRole:
            return info->meetingStatus();
        case RoomNumRole:
            return info->num();
        case ThemeRole:
            return info->title();
        case DescRole:
            return info->desc();
        case HostRole:
            return info->host();
        case UrlRole:
            return info->url();
        case TimeZoneRole:
            return info->timeZone();
        case HopeStartTimeRole:
            return MeetingInfo::unixSeconds(info->hopeStartTime());
        case HopeEndTimeRole:
            return MeetingInfo::unixSeconds(info->hopeEndTime());
        case StartTimeRole:
            return MeetingInfo::unixSeconds(info->startTime());
        case EndTimeRole:
            return MeetingInfo::unixSeconds(info->endTime());
        case IsRepeatRole:
            return info->isRepeat();
        case RepeatInfoRole:
            // Passed as QObject*, a type QML can take from a QVariant and read properties from.
            return QVariant::fromValue(static_cast<QObject*>(info->repeatRule()));
        case GrouByStatusRole:
            return info->groupByStatus();
        case IsHostMeetingRole:
            return info->isHostMeeting();
        default:
            return {};
    }
}

QHash<int, QByteArray> MeetingListModel::roleNames() const {
    return {
        {RoomIdRole, "roomId"},
        {UserIdRole, "userId"},
        {MeetingStatusRole, "meetingStatus"},
        {RoomNumRole, "roomNum"},
        {ThemeRole, "theme"},
        {DescRole, "desc"},
        {HostRole, "host"},
        {UrlRole, "url"},
        {TimeZoneRole, "timeZone"},
        {HopeStartTimeRole, "hopeStartTime"},
        {HopeEndTimeRole, "hopeEndTime"},
        {StartTimeRole, "startTime"},
        {EndTimeRole, "endTime"},
        {IsRepeatRole, "isRepeat"},
        {RepeatInfoRole, "repeatInfo"},
        {GrouByStatusRole, "grouByStatus"},
        {IsHostMeetingRole, "isHostMeeting"},
    };
}

// The count is a value of its own: rowCount() and the row checks use m_entries, so setting it adds
// or removes no row.
void MeetingListModel::setCount(int count) {
    m_count = count;
    emit countChanged(count);
}

bool MeetingListModel::roomIdExist(uint roomId) const { return m_index.contains(roomId); }

void MeetingListModel::append(const MeetingInfo* info) {
    if (info == nullptr) return;
    const int row = static_cast<int>(m_entries.size());
    // The copy is filled before the row is announced, so a view that reads the row at once finds
    // complete data.
    auto* copy = new MeetingInfo(this);
    *copy = *info;
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(copy);
    // Replaces an earlier entry of the same room in the index, though its row stays. The key is
    // the id at this moment; a later change to the entry's id does not move it.
    m_index.insert(copy->roomId(), copy);
    endInsertRows();
    setCount(static_cast<int>(m_entries.size()));
}

// The entries are moved aside and deleted only after endResetModel(), so views have let go of the
// rows before the objects vanish. Pointers given out by at() or allMeetings() are invalid
// afterwards.
void MeetingListModel::clear() {
    beginResetModel();
    const QList<MeetingInfo*> entries = std::move(m_entries);
    m_entries.clear();
    m_index.clear();
    endResetModel();
    qDeleteAll(entries);
    setCount(0);
    emit signalClear();
}

// A null target just asks whether the room is there. If room 5 is in rows 0 and 2, this copies row
// 2 and findByRoomId() copies row 0.
bool MeetingListModel::lookup(uint roomId, MeetingInfo* target) const {
    MeetingInfo* found = m_index.value(roomId, nullptr);
    if (found == nullptr) return false;
    // Skips copying an entry onto itself when the caller passes one of the model's own objects.
    if (target != nullptr && target != found) *target = *found;
    return true;
}

bool MeetingListModel::findByRoomId(uint roomId, MeetingInfo* target) const {
    const int row = rowOfRoomId(roomId);
    if (row < 0) return false;
    if (target != nullptr && target != m_entries.at(row)) *target = *m_entries.at(row);
    return true;
}

int MeetingListModel::rowOfRoomId(uint roomId) const {
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row)->roomId() == roomId) return row;
    return -1;
}

MeetingInfo* MeetingListModel::at(int row) const {
    return row >= 0 && row < m_entries.size() ? m_entries.at(row) : nullptr;
}

// Adds to what the list already holds: with 2 items in it and 3 entries here it ends with 5, and 3
// is returned. The objects still belong to the model.
int MeetingListModel::allMeetings(QList<MeetingInfo*>& list) const {
    list.append(m_entries);
    return static_cast<int>(m_entries.size());
}
