// Stand-ins for the objects the home window's meeting lists bind to: a flat
// meeting model and a group model with the real models' role names, a list
// view-model that records the calls it gets, and the meeting state.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStandardItemModel>
#include <QStringList>
#include <QVariantMap>

#include "im/meetingrepeatinfo.h"

// Roles 257 to 273, named as the real meeting list model names them.
class TestMeetingModel : public QStandardItemModel {
    Q_OBJECT
public:
    using QStandardItemModel::QStandardItemModel;
    QHash<int, QByteArray> roleNames() const override;
    // Values by role name.
    Q_INVOKABLE void addMeeting(const QVariantMap& values);
};

// Role 257 "title" and 258 "itemModel".
class TestGroupModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // The default argument lets C++ and QML ask for the count without naming a parent.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Q_INVOKABLE void addGroup(const QString& title, QObject* itemModel);
    // Resets the model, so attached views drop all their delegates at once.
    Q_INVOKABLE void clear();

private:
    // The item models are not owned here. When one is deleted its QPointer turns null, and data()
    // then gives a null object instead of a dangling pointer.
    QList<QPair<QString, QPointer<QObject>>> m_groups;
};

// Each action appends one text to calls and does nothing else, so a test clicks in the window and
// compares the list. An argument follows a colon: details(7) is recorded as "details:7".
class TestScheduleImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(QObject* groupModel MEMBER m_groupModel)
    Q_PROPERTY(bool moreEnabled MEMBER m_moreEnabled)
public:
    using QObject::QObject;
    QStringList calls() const { return m_calls; }
    // Gives the object set through the groupModel property, or null before one is set. The
    // property has no change signal, so bindings do not follow a later change.
    Q_INVOKABLE QObject* getScheduleGroupModel() const { return m_groupModel; }
    Q_INVOKABLE bool load() { return record(QStringLiteral("load")); }
    Q_INVOKABLE bool loadMore() { return record(QStringLiteral("loadMore")); }
    // A plain query that leaves no entry in calls, so the window may ask as often as it likes
    // without upsetting a comparison.
    Q_INVOKABLE bool loadMoreEnable() const { return m_moreEnabled; }
    Q_INVOKABLE bool guideScheduleMeeting() { return record(QStringLiteral("guideScheduleMeeting")); }
    Q_INVOKABLE bool startMeeting(const QString& num) { return record(QStringLiteral("startMeeting:") + num); }
    Q_INVOKABLE bool join(const QString& num) { return record(QStringLiteral("join:") + num); }
    Q_INVOKABLE bool details(uint roomId) { return record(QStringLiteral("details:%1").arg(roomId)); }
    Q_INVOKABLE bool invite(uint roomId) { return record(QStringLiteral("invite:%1").arg(roomId)); }
    Q_INVOKABLE bool edit(uint roomId) { return record(QStringLiteral("edit:%1").arg(roomId)); }
    Q_INVOKABLE bool cancel(uint roomId) { return record(QStringLiteral("cancel:%1").arg(roomId)); }
    Q_INVOKABLE bool decline(uint roomId) { return record(QStringLiteral("decline:%1").arg(roomId)); }
    // Lets one test check several steps apart. The signal is sent even when the list was already
    // empty.
    Q_INVOKABLE void clearCalls() {
        m_calls.clear();
        emit callsChanged();
    }

signals:
    void callsChanged();

private:
    // Common end of all recorded actions: it keeps the order of the calls and reports success
    // every time, so the window never meets a refusal here.
    bool record(const QString& call) {
        m_calls.append(call);
        emit callsChanged();
        return true;
    }
    QStringList m_calls;
    QObject* m_groupModel = nullptr;
    // Starts true, so a test of the end of the list has to switch it off.
    bool m_moreEnabled = true;
};

// With MEMBER and NOTIFY, moc writes the setter: it emits the signal only when the written value
// differs. Tests set the properties directly from QML.
class TestMeetingStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInMeeting MEMBER m_isInMeeting NOTIFY isInMeetingChanged)
    Q_PROPERTY(uint curRoomId MEMBER m_curRoomId NOTIFY curRoomIdChanged)
public:
    using QObject::QObject;
signals:
    void isInMeetingChanged();
    void curRoomIdChanged();

private:
    bool m_isInMeeting = false;
    uint m_curRoomId = 0;
};

// The two fields of a meeting the recurrence window reads.
class TestMeetingInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRepeat MEMBER m_isRepeat NOTIFY isRepeatChanged)
    Q_PROPERTY(MeetingRepeatInfo* repeatRule READ repeatRule CONSTANT)
public:
    // The rule is a child of this object, so both are deleted together and the pointer stays valid
    // for the object's whole life.
    explicit TestMeetingInfo(QObject* parent = nullptr) : QObject(parent), m_rule(new MeetingRepeatInfo(this)) {}
    // Declared CONSTANT because the pointer never changes; changes inside the rule are told by the
    // rule's own signals.
    MeetingRepeatInfo* repeatRule() const { return m_rule; }
signals:
    void isRepeatChanged();

private:
    bool m_isRepeat = false;
    MeetingRepeatInfo* m_rule;
};
