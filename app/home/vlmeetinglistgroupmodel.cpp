/*
 * Sorts incoming meeting records under headings and exposes each heading as a row with its own
 * nested list model. addMeeting derives a key from the record, looks the group up in m_index and
 * creates it when missing. m_groups holds the row order and owns the groups, while m_index points
 * at the same objects, so both have to change together.
 */
#include "home/vlmeetinglistgroupmodel.h"

#include <QDateTime>
#include <QDebug>

#include "home/meetinglistmodel.h"

namespace {
const QString kRunningGroup = QStringLiteral("meeting");
}

VlMeetingListGroupModel::VlMeetingListGroupModel(QObject* parent) : QAbstractListModel(parent) {}

// Only the plain group structs need deleting here; their item models are QObject children of this
// model and go with it.
VlMeetingListGroupModel::~VlMeetingListGroupModel() { qDeleteAll(m_groups); }

int VlMeetingListGroupModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_groups.size());
}

QVariant VlMeetingListGroupModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_groups.size()) return {};
    const VlMeetingListGroup* group = m_groups.at(row);
    if (role == TitleRole) return group->title;
    // Passed as QObject*, the form in which QML can use a model held in a variant.
    if (role == ItemModelRole) return QVariant::fromValue(static_cast<QObject*>(group->itemModel));
    return {};
}

QHash<int, QByteArray> VlMeetingListGroupModel::roleNames() const {
    return {{TitleRole, "title"}, {ItemModelRole, "itemModel"}};
}

void VlMeetingListGroupModel::setCount(int count) {
    if (m_count == count) return;
    m_count = count;
    emit countChanged(count);
}

void VlMeetingListGroupModel::setTotalItemCount(int totalItemCount) {
    if (m_totalItemCount == totalItemCount) return;
    m_totalItemCount = totalItemCount;
    emit totalItemCountChanged(totalItemCount);
}

void VlMeetingListGroupModel::setTotalGrouCount(int totalGroupCount) {
    if (m_totalGrouCount == totalGroupCount) return;
    m_totalGrouCount = totalGroupCount;
    emit totalGrouCountChanged(totalGroupCount);
}

// Groups already built are not rearranged, so this is set before the first addMeeting.
void VlMeetingListGroupModel::setGroupBy(int grouping) { m_groupBy = grouping; }

QString VlMeetingListGroupModel::groupKey(const HttpApiRoomInfo& record) const {
    // Status is tested before any time, so running meetings of different days share one heading.
    if (record.status == 1) return kRunningGroup;
    // A meeting that was never held has no real start: its planned day.
    const bool realStart = m_groupBy == ByRealStart && record.realStartTime != 0;
    // Under ByRealStart with realStartTime 0 and hopeStartTime 82800, the planned time counts.
    // That is 23:00 on 1970-01-01 in UTC but 07:00 the next day at UTC+8, where the key becomes
    // "1970-01-02".
    const uint64_t seconds = realStart ? record.realStartTime : record.hopeStartTime;
    // The computer's zone decides the day, not the meeting's zone code.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds & 0x7fffffffffffffffULL), Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd"));
}

bool VlMeetingListGroupModel::addMeeting(const HttpApiRoomInfo& record) {
    MeetingInfo info;
    info.loadFromDetail(record);
    const QString key = groupKey(record);
    if (VlMeetingListGroup* group = m_index.value(key, nullptr)) {
        // The outer rows do not change here; the nested model takes the new meeting.
        group->itemModel->append(&info);
        setTotalItemCount(m_totalItemCount + 1);
    } else {
        auto* created = new VlMeetingListGroup;
        created->title = key;
        created->itemModel = new MeetingListModel(this);
        // The first meeting goes in before the row is announced, so a view never meets an empty
        // new group.
        created->itemModel->append(&info);
        setTotalItemCount(m_totalItemCount + 1);
        // With two day groups present, a new day gets row 2, while the running group gets row 0
        // and pushes the others down. m_index stores pointers, not rows, so the shift does not
        // invalidate it.
        const int row = key == kRunningGroup ? 0 : static_cast<int>(m_groups.size());
        beginInsertRows(QModelIndex(), row, row);
        m_groups.insert(row, created);
        m_index.insert(key, created);
        endInsertRows();
    }
    setTotalGrouCount(static_cast<int>(m_groups.size()));
    return true;
}

void VlMeetingListGroupModel::clear() {
    beginResetModel();
    for (VlMeetingListGroup* group : m_groups) {
        group->itemModel->clear();
        // Views may still hold the nested model while the reset is under way, so its deletion
        // waits for the event loop; the group struct itself goes at once.
        group->itemModel->deleteLater();
    }
    qDeleteAll(m_groups);
    m_groups.clear();
    m_index.clear();
    endResetModel();
    setTotalGrouCount(0);
}

bool VlMeetingListGroupModel::findGroupItemInfo(uint roomId, MeetingInfo* out) const {
    for (const VlMeetingListGroup* group : m_groups)
        if (group->itemModel->lookup(roomId, out)) return true;
    return false;
}

int VlMeetingListGroupModel::collectMeetings(QList<MeetingInfo*>& list) const {
    for (const VlMeetingListGroup* group : m_groups) group->itemModel->allMeetings(list);
    return static_cast<int>(m_groups.size());
}
