/*
 * Exports one meeting at a time to an iCalendar file. syncCalendar() copies the meeting and asks
 * the text source for the invitation text; the answer comes back to slotCopyTemplate(), which
 * passes it to writeAndOpen() to build, write and open the file. m_running spans that wait: it
 * turns away a second export and lets the slot drop answers that nobody waits for.
 */
#include "invite/localcalendarimpl.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>

#include "database/timezonetables.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "invite/calendareventbody.h"
#include "invite/dynamictemplatecontentimpl.h"
#include "invite/icswriter.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "widgets/messageboxmanage.h"

namespace {
QString syncFailed() {
    return CVLLanguageManager::getInstance()->text(QStringLiteral("VL00945"), QString::fromUtf8("会议同步到日历失败"));
}
}  // namespace

LocalCalendarImpl::LocalCalendarImpl(QObject* parent) : QObject(parent), m_meeting(new MeetingInfo(this)) {
    // Defaults for the clock and the opener; setClock() and setOpener() replace them.
    m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

LocalCalendarImpl::~LocalCalendarImpl() = default;

void LocalCalendarImpl::setContentLoading(bool loading) {
    if (m_contentLoading == loading) return;
    m_contentLoading = loading;
    emit contentLoadingChanged(loading);
}

void LocalCalendarImpl::fail() {
    m_running = false;
    emit sigSyncFinished(syncFailed());
}

void LocalCalendarImpl::syncCalendar(int nReminderMinutes, MeetingInfo* pMeetingInfo) {
    // A meeting without a number cannot be exported, so it ends like a failed one, through
    // sigSyncFinished.
    if (pMeetingInfo == nullptr || pMeetingInfo->num().isEmpty()) {
        fail();
        return;
    }
    if (m_running) return;  // one export per window
    m_reminderMinutes = nReminderMinutes;
    *m_meeting = *pMeetingInfo;
    // Shifts the copy held here, not the caller's object. It comes before copyTemplate(), so the
    // text and the file are both made from the same shifted meeting.
    CalendarEventBody::moveToFirstOccurrence(m_meeting);
    DynamicTemplateContentImpl* templates = m_templates.get();
    // Set before the request, because slotCopyTemplate() drops an answer that finds it false.
    m_running = true;
    setContentLoading(true);
    // A result of 0 counts as a request that did not start, so no answer is waited for.
    if (templates->copyTemplate(*m_meeting) == 0) fail();
}

void LocalCalendarImpl::slotCopyTemplate(uint, bool success, QString strContent) {
    if (!m_running) return;
    if (!success) {
        fail();
        return;
    }
    // The service writes its line breaks as the two characters "\n".
    strContent.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    writeAndOpen(strContent);
}

void LocalCalendarImpl::writeAndOpen(const QString& description) {
    setContentLoading(false);
    IcsWriter::Event e;
    ConfigMgr* config = ConfigMgr::getInstance();
    e.productDomain = config != nullptr ? config->calendarProductDomain() : QStringLiteral("www.velmora.example");
    e.stamp = m_clock().toUTC();
    e.number = m_meeting->num();
    LoginUserMgr* users = LoginUserMgr::getInstance();
    if (LoginUser* user = users != nullptr ? users->loginUser() : nullptr) {
        e.hasUser = true;
        e.userEmail = user->email();
    }
    QString zone = ianaIdForTimeZone(m_meeting->timeZone());
    // An id that is not available gives way to the default zone, so the event has a zone id in
    // either case.
    if (!isAvailableTimeZoneId(zone)) zone = defaultIanaTimeZoneId();
    e.zoneId = zone.toLatin1();
    e.start = m_meeting->hopeStartTime();
    e.end = m_meeting->hopeEndTime();
    e.title = m_meeting->title();
    e.description = description;
    e.location = m_meeting->url();
    e.repeat = m_meeting->isRepeat();
    const MeetingRepeatInfo* rule = m_meeting->repeatRule();
    // The rule fields are filled only for a repeating meeting that has a rule; otherwise they keep
    // the defaults of Event.
    if (e.repeat && rule != nullptr) {
        e.rrule = rule->toString(false);
        e.weekly = rule->freq() == MeetingRepeatInfo::WEEKLY;
        e.interval = rule->interval();
        e.byday = rule->byday();
    }
    e.reminderMinutes = m_reminderMinutes;
    const QString folder = m_folder.isEmpty() ? IcsWriter::calendarFolder() : m_folder;
    // A number that leaves no safe file name gives an empty path without writing anything, and so
    // shares the failure branch below with a failed write. The file name uses the same stamp as
    // the event.
    const QString path =
        IcsWriter::safeName(e.number).isEmpty()
            ? QString()
            : IcsWriter::writeFile(folder, IcsWriter::fileName(e.number, e.stamp), IcsWriter::build(e));
    if (path.isEmpty()) {
        qCWarning(lcHome) << "local calendar, the file could not be written";
        fail();
        return;
    }
    m_lastPath = path;
    // Cleared before the opener and the box, so the next export does not depend on how either
    // ends.
    m_running = false;
    if (!m_opener(QUrl::fromLocalFile(path))) {
        // The file is there: the user learns where, to take it to a calendar
        // by hand. A box, as a path does not fit a toast.
        MessageBoxInfo info;
        info.title = CVLLanguageManager::getInstance()->text(QStringLiteral("VL10522"), QStringLiteral("Velmora"));
        info.text =
            CVLLanguageManager::getInstance()
                ->text(QStringLiteral("VL90864"), QString::fromUtf8("日历文件已保存到 %1，但没有程序能打开它。"))
                .arg(QDir::toNativeSeparators(path));
        MessageboxManage::getInstance()->showInformation(info);
    }
    // Reached even when no program opened the file: a written file counts as success.
    emit sigSyncFinished(QString());
}
