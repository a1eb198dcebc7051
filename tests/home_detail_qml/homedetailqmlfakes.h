// A recurring-list view-model that records the calls it gets over a real
// meeting list model, and the meeting state the pages read.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include "home/meetinglistmodel.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"

// Gives the recurring-meetings page a view-model whose calls a test can read back, and a settable
// meeting status. Page calls become text in record, which appends them in order and emits
// callsChanged; the rows come from a real MeetingListModel that the test fills through addWeekly.
// TestDetailStatus holds plain writable properties that share one change signal.
class TestRecurringImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
    Q_PROPERTY(bool moreEnabled MEMBER m_moreEnabled)
public:
    // The model is a child of this object and is deleted with it.
    explicit TestRecurringImpl(QObject* parent = nullptr) : QObject(parent), m_model(new MeetingListModel(this)) {}
    QStringList calls() const { return m_calls; }
    Q_INVOKABLE QObject* getRecurringMeetingListModel() const { return m_model; }
    Q_INVOKABLE bool load() { return record(QStringLiteral("load")); }
    Q_INVOKABLE bool loadMore() { return record(QStringLiteral("loadMore")); }
    // Not recorded: it hands back the flag the test sets through moreEnabled, so asking leaves no
    // trace in calls.
    Q_INVOKABLE bool loadMoreEnable() const { return m_moreEnabled; }
    Q_INVOKABLE bool details(uint roomId) { return record(QStringLiteral("details:%1").arg(roomId)); }
    Q_INVOKABLE bool edit(uint roomId) { return record(QStringLiteral("edit:%1").arg(roomId)); }
    Q_INVOKABLE bool cancel(uint roomId, const QString& name, qlonglong start, qlonglong end, const QString& zone,
                            const QString& desc) {
        // cancel(7, "A", 100, 200, "085", "x") is recorded as "cancel:7|A|100|200|085|x".
        return record(
            QStringLiteral("cancel:%1|%2|%3|%4|%5|%6").arg(roomId).arg(name).arg(start).arg(end).arg(zone, desc));
    }
    // A weekly meeting on Mondays.
    Q_INVOKABLE void addWeekly(uint roomId, const QString& num, const QString& title, const QString& desc,
                               qlonglong start) {
        MeetingInfo info;
        info.setRoomId(roomId);
        info.setNum(num);
        info.setTitle(title);
        info.setDesc(desc);
        info.setTimeZone(QStringLiteral("085"));
        info.setHopeStartTime(QDateTime::fromSecsSinceEpoch(start));
        // The times are in seconds, so each meeting lasts one hour: a start of 1000 ends at 4600.
        info.setHopeEndTime(QDateTime::fromSecsSinceEpoch(start + 3600));
        info.setIsRepeat(true);
        RepeatRuleData rule;
        rule.freq = 1;
        rule.interval = 1;
        // The weekday is fixed here and not derived from start, so a test that needs the two to
        // agree must pass a Monday.
        rule.byDay.insert(1, 0);
        info.repeatRule()->fromRepeatRule(rule);
        m_model->append(&info);
    }
    Q_INVOKABLE void clearAll() {
        // Rows and calls are emptied together, but moreEnabled keeps its value and has to be set
        // back by the test.
        m_model->clear();
        m_calls.clear();
        emit callsChanged();
    }

signals:
    void callsChanged();

private:
    bool record(const QString& call) {
        m_calls.append(call);
        emit callsChanged();
        // The result is true for any call, so the page sees load, edit, cancel and the others
        // succeed.
        return true;
    }
    MeetingListModel* m_model;
    QStringList m_calls;
    bool m_moreEnabled = false;
};

class TestDetailStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInMeeting MEMBER m_isInMeeting NOTIFY changed)
    Q_PROPERTY(QString curRoomNo MEMBER m_curRoomNo NOTIFY changed)
    Q_PROPERTY(int meetingType MEMBER m_meetingType NOTIFY changed)
public:
    using QObject::QObject;

signals:
    void changed();

private:
    bool m_isInMeeting = false;
    QString m_curRoomNo;
    int m_meetingType = 0;
};
