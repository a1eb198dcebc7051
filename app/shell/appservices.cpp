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
VlQmlEngine* AppServices::qmlEngine() { return lookup(&AppServiceTable::qmlEngine); }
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

void AppServices::startMeetingByNumber(const QString& number) {
    const AppServiceTable* t = table();
    if (t && t->startMeetingByNumber) t->startMeetingByNumber(number);
}

void AppServices::joinMeetingByNumber(long number, const QString& name, const QString& email) {
    const AppServiceTable* t = table();
    if (t && t->joinMeetingByNumber) t->joinMeetingByNumber(number, name, email);
}

QWidget* AppServices::meetingWindow() { return lookup(&AppServiceTable::meetingWindow); }
QWidget* AppServices::startMeetingChooser() { return lookup(&AppServiceTable::startMeetingChooser); }

bool AppServices::creatingMeetingWindow() {
    const AppServiceTable* t = table();
    return t && t->creatingMeetingWindow && t->creatingMeetingWindow();
}

void AppServices::markMeetingCloseRequested() {
    const AppServiceTable* t = table();
    if (t && t->markMeetingCloseRequested) t->markMeetingCloseRequested();
}

bool AppServices::startMeeting() {
    const AppServiceTable* t = table();
    return t && t->startMeeting && t->startMeeting();
}

void AppServices::scheduleMeeting() {
    const AppServiceTable* t = table();
    if (t && t->scheduleMeeting) t->scheduleMeeting();
}

void AppServices::showAddContacts() {
    const AppServiceTable* t = table();
    if (t && t->showAddContacts) t->showAddContacts();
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
