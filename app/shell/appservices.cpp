#include "shell/appservices.h"

#include <QDir>
#include <QStandardPaths>
#include <atomic>
#include <utility>

#include "shell/loginusermgr.h"

namespace {

std::atomic<const AppServiceTable*> g_table{nullptr};

const AppServiceTable* table() { return g_table.load(std::memory_order_acquire); }

template <typename R>
R* lookup(R* (*AppServiceTable::*entry)()) {
    const AppServiceTable* t = table();
    return t && t->*entry ? (t->*entry)() : nullptr;
}

// Calls an entry the table has; without it the answer is R() (null, false).
template <typename R, typename... P, typename... A>
R call(R (*AppServiceTable::*entry)(P...), A&&... args) {
    const AppServiceTable* t = table();
    if (t && t->*entry) return (t->*entry)(std::forward<A>(args)...);
    return R();
}

}  // namespace

void AppServices::install(const AppServiceTable* table) { g_table.store(table, std::memory_order_release); }

IConfDataContainer* AppServices::dataContainer() { return lookup(&AppServiceTable::dataContainer); }
CConfEventSink* AppServices::confEventSink() { return lookup(&AppServiceTable::confEventSink); }
CWebService* AppServices::webService() { return lookup(&AppServiceTable::webService); }
CThreadPool* AppServices::threadPool() { return lookup(&AppServiceTable::threadPool); }
WebUrlMeet* AppServices::webUrlMeet() { return lookup(&AppServiceTable::webUrlMeet); }
CMeetingManager* AppServices::meetingManager() { return lookup(&AppServiceTable::meetingManager); }
QObject* AppServices::meetingSignals() { return lookup(&AppServiceTable::meetingSignals); }
QQmlEngine* AppServices::qmlEngine() { return lookup(&AppServiceTable::qmlEngine); }

bool AppServices::addGcData(VelmoraGcData* data) { return call(&AppServiceTable::addGcData, data); }
bool AppServices::checkUpgrade() { return call(&AppServiceTable::checkUpgrade); }
void AppServices::clearShowWelcomeAfterUpgrade() { call(&AppServiceTable::clearShowWelcomeAfterUpgrade); }

void AppServices::hideOpenWindows() { call(&AppServiceTable::hideOpenWindows); }
void AppServices::restoreOpenWindows() { call(&AppServiceTable::restoreOpenWindows); }
void AppServices::showOnlineSupport() { call(&AppServiceTable::showOnlineSupport); }
void AppServices::setTrayIconShown(bool shown) { call(&AppServiceTable::setTrayIconShown, shown); }

void AppServices::startMeetingByNumber(const QString& number) { call(&AppServiceTable::startMeetingByNumber, number); }
void AppServices::joinMeetingByNumber(long number, const QString& name, const QString& email) {
    call(&AppServiceTable::joinMeetingByNumber, number, name, email);
}
QWidget* AppServices::meetingWindow() { return call(&AppServiceTable::meetingWindow); }
QWidget* AppServices::startMeetingChooser() { return call(&AppServiceTable::startMeetingChooser); }
bool AppServices::creatingMeetingWindow() { return call(&AppServiceTable::creatingMeetingWindow); }
void AppServices::markMeetingCloseRequested() { call(&AppServiceTable::markMeetingCloseRequested); }
bool AppServices::startMeeting() { return call(&AppServiceTable::startMeeting); }
void AppServices::scheduleMeeting() { call(&AppServiceTable::scheduleMeeting); }
void AppServices::showAddContacts() { call(&AppServiceTable::showAddContacts); }

void AppServices::showSettingsPage(const QString& page, const QString& audioPage) {
    call(&AppServiceTable::showSettingsPage, page, audioPage);
}
void AppServices::signOut(bool keepAutoLogin) { call(&AppServiceTable::signOut, keepAutoLogin); }
void AppServices::execMessageBox(const QString& title, const QString& text, const QString& buttonText) {
    call(&AppServiceTable::execMessageBox, title, text, buttonText);
}
void AppServices::syncDeviceList() { call(&AppServiceTable::syncDeviceList); }
void AppServices::refreshMeetingInvitees(uint roomId) { call(&AppServiceTable::refreshMeetingInvitees, roomId); }
void AppServices::closeMainWindow() { call(&AppServiceTable::closeMainWindow); }

bool AppServices::isLogin() {
    LoginUserMgr* mgr = LoginUserMgr::getInstance();
    return mgr && mgr->isLogin();
}

QString AppServices::dataDirectory() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velmora";
    if (!QDir().mkpath(dir)) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(dir);
    }
    return QDir::toNativeSeparators(dir);
}
