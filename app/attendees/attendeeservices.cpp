#include "attendees/attendeeservices.h"

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingside.h"
#include "video/cvideoui.h"

namespace {
IConfDataContainer* g_container = nullptr;
QPointer<MeetingController> g_signals;
bool g_signalsSet = false;
}  // namespace

IConfDataContainer* AttendeeServices::container() { return g_container ? g_container : CoreServices::dataContainer(); }

void AttendeeServices::setContainer(IConfDataContainer* container) { g_container = container; }

MeetingController* AttendeeServices::meetingSignals() {
    if (g_signalsSet) return g_signals.data();
    return MeetingSide::meetingManager();
}

void AttendeeServices::setMeetingSignals(MeetingController* source) {
    g_signals = source;
    g_signalsSet = source != nullptr;
}

QString AttendeeServices::text(const char* key, const QString& defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), defaultText);
}

QString AttendeeServices::fromWide(const std::u16string& text) {
    // Qt's UTF-16 decoding goes byte by byte and reads a leading byte-order
    // mark; text without one is copied as it stands, which gives the same.
    if (text.empty() || text.front() == 0xFEFF || text.front() == 0xFFFE) return QString::fromStdU16String(text);
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<int>(text.size()));
}

QString AttendeeServices::plainButtonText(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

bool AttendeeServices::isR7Meeting() {
    // The meeting's device state sets this flag together with its own, so the
    // attendee lists need not reach the device side for it.
    return CVideoUI::deviceMeeting();
}

bool AttendeeServices::localUser(RoomUserInfo& out) {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    return users && users->GetLocalUser(out) == 1;
}

bool AttendeeServices::user(DWORD userId, RoomUserInfo& out) {
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    return users && users->GetUser(userId, out) == 1;
}

bool AttendeeServices::localIsHost() {
    RoomUserInfo me;
    return localUser(me) && me.Right == 3;
}
