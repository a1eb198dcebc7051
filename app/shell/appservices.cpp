/*
 * Forwards the calls made through the CoreServices, MeetingSide, TopSide, HomeActions, HomeSide,
 * SettingsSide and SignInSide scopes to whichever object is installed for the matching interface,
 * so that a caller needs no link to the implementer. Each interface has one atomic pointer,
 * written by its install function and loaded once per call. With nothing installed, a forwarded
 * call does nothing or answers null or false. The AppServices functions stand apart: the sign-in
 * state comes from LoginUserMgr, the data folder from the platform's standard paths.
 */
#include "shell/appservices.h"

#include <QDir>
#include <QStandardPaths>
#include <atomic>

#include "shell/coreservices.h"
#include "shell/homeactions.h"
#include "shell/homeside.h"
#include "shell/loginusermgr.h"
#include "shell/meetingside.h"
#include "shell/settingsside.h"
#include "shell/signinside.h"
#include "shell/topside.h"

namespace {

// One installed implementation per interface, kept here so that every
// library sees the same one.
template <typename I>
std::atomic<I*>& serviceSlot() {
    // Each interface type instantiates its own static, so installing an IHomeSide leaves the
    // ITopSide slot alone. It starts as null, so a lookup made before the first install reads null
    // and not an unset pointer.
    static std::atomic<I*> installed{nullptr};
    return installed;
}

// The acquire load pairs with the release store in installService: a thread that sees the new
// pointer also sees what was written to the object before it was installed. It does not keep the
// object alive.
template <typename I>
I* installedService() {
    return serviceSlot<I>().load(std::memory_order_acquire);
}

template <typename I>
void installService(I* object) {
    serviceSlot<I>().store(object, std::memory_order_release);
}

}  // namespace

void CoreServices::install(ICoreServices* services) { installService(services); }
IConfDataContainer* CoreServices::dataContainer() {
    // Loaded once into a local, so the null test and the call use the same pointer even when
    // install runs on another thread in between.
    ICoreServices* s = installedService<ICoreServices>();
    return s ? s->dataContainer() : nullptr;
}
CConfEventSink* CoreServices::confEventSink() {
    ICoreServices* s = installedService<ICoreServices>();
    return s ? s->confEventSink() : nullptr;
}
CWebService* CoreServices::webService() {
    ICoreServices* s = installedService<ICoreServices>();
    return s ? s->webService() : nullptr;
}
CThreadPool* CoreServices::threadPool() {
    ICoreServices* s = installedService<ICoreServices>();
    return s ? s->threadPool() : nullptr;
}
WebUrlMeet* CoreServices::webUrlMeet() {
    ICoreServices* s = installedService<ICoreServices>();
    return s ? s->webUrlMeet() : nullptr;
}
QQmlEngine* CoreServices::qmlEngine() {
    ICoreServices* s = installedService<ICoreServices>();
    return s ? s->qmlEngine() : nullptr;
}
bool CoreServices::addGcData(VelmoraGcData* data) {
    ICoreServices* s = installedService<ICoreServices>();
    // With nothing installed the && stops before data is handed on, so false tells the caller that
    // it still owns the object.
    return s && s->addGcData(data);
}

void MeetingSide::install(IMeetingSide* side) { installService(side); }
void MeetingSide::startMeetingByNumber(const QString& number) {
    // Without an installed side the request is dropped, not queued: a later install does not
    // replay it, and the caller gets no sign of it.
    if (IMeetingSide* s = installedService<IMeetingSide>()) s->startMeetingByNumber(number);
}
void MeetingSide::joinMeetingByNumber(long number, const QString& name, const QString& email) {
    if (IMeetingSide* s = installedService<IMeetingSide>()) s->joinMeetingByNumber(number, name, email);
}
QWidget* MeetingSide::meetingWindow() {
    IMeetingSide* s = installedService<IMeetingSide>();
    return s ? s->meetingWindow() : nullptr;
}
QWidget* MeetingSide::startMeetingChooser() {
    IMeetingSide* s = installedService<IMeetingSide>();
    return s ? s->startMeetingChooser() : nullptr;
}
bool MeetingSide::creatingMeetingWindow() {
    IMeetingSide* s = installedService<IMeetingSide>();
    return s && s->creatingMeetingWindow();
}
void MeetingSide::markMeetingCloseRequested() {
    if (IMeetingSide* s = installedService<IMeetingSide>()) s->markMeetingCloseRequested();
}
void MeetingSide::syncDeviceList() {
    if (IMeetingSide* s = installedService<IMeetingSide>()) s->syncDeviceList();
}
MeetingController* MeetingSide::meetingManager() {
    IMeetingSide* s = installedService<IMeetingSide>();
    return s ? s->meetingManager() : nullptr;
}

void TopSide::install(ITopSide* top) { installService(top); }
void TopSide::hideOpenWindows() {
    if (ITopSide* s = installedService<ITopSide>()) s->hideOpenWindows();
}
void TopSide::restoreOpenWindows() {
    if (ITopSide* s = installedService<ITopSide>()) s->restoreOpenWindows();
}
void TopSide::showOnlineSupport() {
    if (ITopSide* s = installedService<ITopSide>()) s->showOnlineSupport();
}
void TopSide::setTrayIconShown(bool shown) {
    if (ITopSide* s = installedService<ITopSide>()) s->setTrayIconShown(shown);
}
void TopSide::closeMainWindow() {
    if (ITopSide* s = installedService<ITopSide>()) s->closeMainWindow();
}
bool TopSide::checkUpgrade() {
    ITopSide* s = installedService<ITopSide>();
    // False stands both for a missing top and for the top's own negative answer; the caller cannot
    // tell them apart.
    return s && s->checkUpgrade();
}
void TopSide::clearShowWelcomeAfterUpgrade() {
    if (ITopSide* s = installedService<ITopSide>()) s->clearShowWelcomeAfterUpgrade();
}
void TopSide::execMessageBox(const QString& title, const QString& text, const QString& buttonText) {
    if (ITopSide* s = installedService<ITopSide>()) s->execMessageBox(title, text, buttonText);
}

void HomeActions::install(IHomeActions* actions) { installService(actions); }
bool HomeActions::startMeeting() {
    IHomeActions* s = installedService<IHomeActions>();
    return s && s->startMeeting();
}
void HomeActions::scheduleMeeting() {
    if (IHomeActions* s = installedService<IHomeActions>()) s->scheduleMeeting();
}
void HomeActions::showAddContacts() {
    if (IHomeActions* s = installedService<IHomeActions>()) s->showAddContacts();
}

void HomeSide::install(IHomeSide* side) { installService(side); }
void HomeSide::refreshMeetingInvitees(unsigned int roomId) {
    if (IHomeSide* s = installedService<IHomeSide>()) s->refreshMeetingInvitees(roomId);
}

void SettingsSide::install(ISettingsSide* side) { installService(side); }
void SettingsSide::showSettingsPage(const QString& page, const QString& audioPage) {
    if (ISettingsSide* s = installedService<ISettingsSide>()) s->showSettingsPage(page, audioPage);
}

void SignInSide::install(ISignInSide* side) { installService(side); }
void SignInSide::signOut(bool keepAutoLogin) {
    if (ISignInSide* s = installedService<ISignInSide>()) s->signOut(keepAutoLogin);
}

bool AppServices::isLogin() {
    LoginUserMgr* mgr = LoginUserMgr::getInstance();
    // A missing manager counts as signed out, so this can be asked before the manager exists.
    return mgr && mgr->isLogin();
}

QString AppServices::dataDirectory() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velmora";
    // mkpath also succeeds for a folder that already exists, so the fallback is taken just when
    // the documents folder cannot hold "Velmora". The choice is made anew at each call, nothing is
    // cached.
    if (!QDir().mkpath(dir)) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(dir);
    }
    // Qt builds paths with '/', so the conversion comes last: on Windows "C:/Docs/Velmora" turns
    // into "C:\Docs\Velmora", elsewhere the text stays as it is.
    return QDir::toNativeSeparators(dir);
}
