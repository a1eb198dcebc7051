// VlMeetingListSearchImpl: the meeting side of the home window's search. It
// looks through the meetings already loaded into the upcoming and past lists
// (no server request) and lists the hits in one flat model. A meeting
// matches when its title, description and host, joined without a separator,
// contain the key as literal text, ignoring case.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>

class MeetingInfo;
class MeetingListModel;
class VlMeetingListSearchImplPrivate;

class VlMeetingListSearchImpl : public QObject {
    Q_OBJECT
public:
    explicit VlMeetingListSearchImpl(QObject* parent = nullptr);
    ~VlMeetingListSearchImpl() override;

    Q_INVOKABLE MeetingListModel* getSearchListModel() const;
    // nType 0 all loaded meetings (upcoming first), 1 upcoming, else past.
    // False for an empty key, which empties the result.
    Q_INVOKABLE bool search(int nType, QString strKey);
    // Runs the last search again when it had a key and was of this type.
    Q_INVOKABLE bool research(int nType);
    // Empties the result and forgets the key.
    void clear();

    // The key as a literal, case-insensitive pattern.
    static QRegularExpression keyPattern(const QString& key);
    static bool isMatch(const MeetingInfo& meeting, const QRegularExpression& pattern);

private:
    VlMeetingListSearchImplPrivate* d;
};
