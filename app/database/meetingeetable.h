// MeetingeeTable: per account, the e-mail addresses the user has invited
// before (table meetingee). Addresses added in a run are written at once, so
// a run that ends without save() loses none; what could not be written then
// is retried by save().
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

struct MeetingeeInfo {
    int id = 0;  // row key as read; entries added in a run carry none
    QString username;
    QString meetingee;
    bool operator==(const MeetingeeInfo& o) const { return username == o.username && meetingee == o.meetingee; }
};

class MeetingeeTable {
public:
    static MeetingeeTable* getInstance();

    bool load(const QString& username, QList<MeetingeeInfo>& out, bool reload);
    // Returns the entries that were new to the account.
    QList<MeetingeeInfo> addInvitees(const QString& username, const QList<MeetingeeInfo>& entries);
    // Writes the entries not yet stored, in one transaction.
    bool save();
    // Entries added but not yet stored.
    int unsavedCount() const;

private:
    MeetingeeTable() = default;
    bool write(const QList<MeetingeeInfo>& rows);

    QMap<QString, QList<MeetingeeInfo>> m_known;
    QMap<QString, QList<MeetingeeInfo>> m_unsaved;
};
