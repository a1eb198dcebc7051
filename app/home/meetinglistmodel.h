// MeetingListModel: a flat list of meetings for QML (day groups, search
// results, occurrences). It owns copies of the MeetingInfo objects it is
// given and keeps an index by room id, where a later copy of a room wins.
//
// Thread: the UI thread.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

class MeetingInfo;

class MeetingListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    enum Roles {
        RoomIdRole = Qt::UserRole + 1,  // 257
        UserIdRole,
        MeetingStatusRole,
        RoomNumRole,
        ThemeRole,
        DescRole,
        HostRole,
        UrlRole,
        TimeZoneRole,
        HopeStartTimeRole,
        HopeEndTimeRole,
        StartTimeRole,
        EndTimeRole,
        IsRepeatRole,
        RepeatInfoRole,
        GrouByStatusRole,
        IsHostMeetingRole,  // 273
    };

    explicit MeetingListModel(QObject* parent = nullptr);
    ~MeetingListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_count; }
    // Emits on every call.
    void setCount(int count);

    Q_INVOKABLE bool roomIdExist(uint roomId) const;

    // Appends a copy of the meeting (null: nothing).
    void append(const MeetingInfo* info);
    void clear();
    // The entry the index holds for the room (the last appended) into target.
    bool lookup(uint roomId, MeetingInfo* target) const;
    // The first entry of the room, in row order, into target.
    bool findByRoomId(uint roomId, MeetingInfo* target) const;
    int rowOfRoomId(uint roomId) const;
    MeetingInfo* at(int row) const;
    // Appends every entry in row order; returns the number of entries.
    int allMeetings(QList<MeetingInfo*>& list) const;

signals:
    void countChanged(int count);
    void signalClear();

private:
    QList<MeetingInfo*> m_entries;  // children of the model
    QHash<uint, MeetingInfo*> m_index;
    int m_count = 0;
};
