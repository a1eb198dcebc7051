/*
 * Searches the group models of the upcoming and past lists and collects the hits in a flat result
 * model. The key becomes one pattern, which is matched against each loaded meeting. The last type
 * and key are remembered, so that research can repeat the search after a list has changed.
 */
#include "home/vlmeetinglistsearchimpl.h"

#include <QDateTime>
#include <QDebug>
#include <QList>

#include "home/meetinglistmodel.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "im/meetinginfo.h"
#include "shell/logcategories.h"

class VlMeetingListSearchImplPrivate {
public:
    explicit VlMeetingListSearchImplPrivate(VlMeetingListSearchImpl* owner) : results(new MeetingListModel(owner)) {}

    bool searchPrivate(int type, const QString& key) {
        qCDebug(lcHome) << "VlMeetingListSearchImplPrivate::searchPrivate::start time= "
                        << QDateTime::currentSecsSinceEpoch();
        // Cleared before the key is checked, so an empty key also removes the old hits.
        results->clear();
        if (key.isEmpty()) return false;
        VlMeetingListMgr* lists = VlMeetingListMgr::getInstance();
        if (lists != nullptr) {
            const QRegularExpression pattern = VlMeetingListSearchImpl::keyPattern(key);
            // Type 0 passes both tests and puts upcoming hits before past ones; 1 passes only the
            // first, and another value, such as 2, only the second.
            if (type == 0 || type == 1) searchIn(lists->getScheduleImpl()->getScheduleGroupModel(), pattern);
            if (type != 1) searchIn(lists->getHistoricalImpl()->getHistoricalGroupModel(), pattern);
        }
        qCDebug(lcHome) << "VlMeetingListSearchImplPrivate::searchPrivate::end time= "
                        << QDateTime::currentSecsSinceEpoch();
        return true;
    }

    void searchIn(const VlMeetingListGroupModel* model, const QRegularExpression& key) {
        QList<MeetingInfo*> meetings;
        model->collectMeetings(meetings);
        for (const MeetingInfo* meeting : meetings)
            if (VlMeetingListSearchImpl::isMatch(*meeting, key)) results->append(meeting);
    }

    MeetingListModel* results;  // child of the owner
    int lastType = 1;
    QString lastKey;
};

VlMeetingListSearchImpl::VlMeetingListSearchImpl(QObject* parent)
    : QObject(parent), d(new VlMeetingListSearchImplPrivate(this)) {}

VlMeetingListSearchImpl::~VlMeetingListSearchImpl() { delete d; }

MeetingListModel* VlMeetingListSearchImpl::getSearchListModel() const { return d->results; }

bool VlMeetingListSearchImpl::search(int nType, QString strKey) {
    // Stored even when the key is empty, which turns later research calls into no-ops.
    d->lastType = nType;
    d->lastKey = strKey;
    return d->searchPrivate(nType, strKey);
}

bool VlMeetingListSearchImpl::research(int nType) {
    // Skipping counts as success: true is returned and the results stay as they are.
    if (d->lastKey.isEmpty() || nType != d->lastType) return true;
    return d->searchPrivate(d->lastType, d->lastKey);
}

void VlMeetingListSearchImpl::clear() {
    d->results->clear();
    d->lastKey.clear();
}

QRegularExpression VlMeetingListSearchImpl::keyPattern(const QString& key) {
    // Escaping makes special characters literal: "a.b" finds "A.B" but not "axb".
    QRegularExpression pattern(QRegularExpression::escape(key), QRegularExpression::CaseInsensitiveOption);
    // Compiles the pattern now, as it is about to be used on many meetings.
    pattern.optimize();
    return pattern;
}

bool VlMeetingListSearchImpl::isMatch(const MeetingInfo& meeting, const QRegularExpression& pattern) {
    // Joined without a separator: a key may run from one field into the next.
    const QString text = meeting.title() + meeting.desc() + meeting.host();
    // With title "Plan" and description "Q3" the text starts "PlanQ3", so the key "nq" matches.
    return pattern.match(text).hasMatch();
}
