#include "shell/appservices.h"

#include <QDir>
#include <QStandardPaths>
#include <atomic>

#include "shell/loginusermgr.h"

namespace {

std::atomic<const AppServiceTable*> g_table{nullptr};

const AppServiceTable* table() { return g_table.load(std::memory_order_acquire); }

template <typename R>
R* lookup(R* (*AppServiceTable::*entry)()) {
    const AppServiceTable* t = table();
    return t && t->*entry ? (t->*entry)() : nullptr;
}

}  // namespace

void AppServices::install(const AppServiceTable* table) { g_table.store(table, std::memory_order_release); }

IConfDataContainer* AppServices::dataContainer() { return lookup(&AppServiceTable::dataContainer); }
CConfEventSink* AppServices::confEventSink() { return lookup(&AppServiceTable::confEventSink); }
CWebService* AppServices::webService() { return lookup(&AppServiceTable::webService); }
CThreadPool* AppServices::threadPool() { return lookup(&AppServiceTable::threadPool); }
LoginImpl* AppServices::loginImpl() { return lookup(&AppServiceTable::loginImpl); }
WebUrlMeet* AppServices::webUrlMeet() { return lookup(&AppServiceTable::webUrlMeet); }
WelcomeContainer* AppServices::welcomeContainer() { return lookup(&AppServiceTable::welcomeContainer); }
JoinMeetingDialog* AppServices::joinMeetingDialog() { return lookup(&AppServiceTable::joinMeetingDialog); }
CMeetingManager* AppServices::meetingManager() { return lookup(&AppServiceTable::meetingManager); }
MeetingImpl* AppServices::meetingImpl() { return lookup(&AppServiceTable::meetingImpl); }
MeetingProcess* AppServices::meetingProcess() { return lookup(&AppServiceTable::meetingProcess); }
SystemImpl* AppServices::systemImpl() { return lookup(&AppServiceTable::systemImpl); }
QQmlEngine* AppServices::qmlEngine() { return lookup(&AppServiceTable::qmlEngine); }
VLSystemTray* AppServices::systemTray() { return lookup(&AppServiceTable::systemTray); }

bool AppServices::addGcData(VelmoraGcData* data) {
    const AppServiceTable* t = table();
    return t && t->addGcData && t->addGcData(data);
}

bool AppServices::checkUpgrade() {
    const AppServiceTable* t = table();
    return t && t->checkUpgrade && t->checkUpgrade();
}

void AppServices::clearShowWelcomeAfterUpgrade() {
    const AppServiceTable* t = table();
    if (t && t->clearShowWelcomeAfterUpgrade) t->clearShowWelcomeAfterUpgrade();
}

namespace {

void act(void (*AppServiceTable::*entry)()) {
    const AppServiceTable* t = table();
    if (t && t->*entry) (t->*entry)();
}

}  // namespace

void AppServices::hideOpenWindows() { act(&AppServiceTable::hideOpenWindows); }
void AppServices::restoreOpenWindows() { act(&AppServiceTable::restoreOpenWindows); }
void AppServices::showOnlineSupport() { act(&AppServiceTable::showOnlineSupport); }

void AppServices::setTrayIconShown(bool shown) {
    const AppServiceTable* t = table();
    if (t && t->setTrayIconShown) t->setTrayIconShown(shown);
}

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
