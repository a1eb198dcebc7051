// VlMeetingListGroupModel: the upcoming or past meetings in groups, one per
// local day in order of arrival, with the running meetings ("meeting") at
// row 0. Each group carries a MeetingListModel of its meetings. The model
// does not sort or remove duplicates: it follows the server's pages.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <memory>

#include "home/vlmeetinglistgroup.h"
#include "im/meetinginfo.h"

class VlMeetingListGroupModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int totalItemCount READ totalItemCount WRITE setTotalItemCount NOTIFY totalItemCountChanged)
    Q_PROPERTY(int totalGrouCount READ totalGrouCount WRITE setTotalGrouCount NOTIFY totalGrouCountChanged)
public:
    enum Roles { TitleRole = Qt::UserRole + 1, ItemModelRole };
    // Which time decides a meeting's day.
    enum GroupBy { ByPlannedStart = 1, ByRealStart = 2 };

    explicit VlMeetingListGroupModel(QObject* parent = nullptr);
    ~VlMeetingListGroupModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_count; }
    int totalItemCount() const { return m_totalItemCount; }
    int totalGrouCount() const { return m_totalGrouCount; }
    // Each emits only a change.
    void setCount(int count);
    void setTotalItemCount(int totalItemCount);
    void setTotalGrouCount(int totalGroupCount);

    void setGroupBy(int grouping);
    int groupBy() const { return m_groupBy; }
    bool addMeeting(const HttpApiRoomInfo& record);
    // Removes every group; the item total stays.
    void clear();
    // The first meeting of the room, groups in row order, into out.
    bool findGroupItemInfo(uint roomId, MeetingInfo* out) const;
    // Appends every meeting of every group in order; returns the group count.
    int collectMeetings(QList<MeetingInfo*>& list) const;

    // The group key of a record under this model's grouping.
    QString groupKey(const HttpApiRoomInfo& record) const;

signals:
    void countChanged(int count);
    void totalItemCountChanged(int totalItemCount);
    void totalGrouCountChanged(int totalGroupCount);

private:
    QList<VlMeetingListGroup*> m_groups;  // owned
    QHash<QString, VlMeetingListGroup*> m_index;
    int m_count = 0;
    int m_totalItemCount = 0;
    int m_totalGrouCount = 0;
    int m_groupBy = ByPlannedStart;
};
