/*
 * Runs the home window through one process-wide manager, which loads the window's QML document,
 * owns the object behind its menus and decides what closing means. A close by the user either
 * hides the window or asks the application to quit, depending on whether a notification area
 * exists. A logout or quit goes through userAboutQuickWinClose instead, which closes the other
 * windows first and drops the home window's own content last.
 */
#include "top/vlmainwinmgr.h"

#include <QDebug>
#include <QSystemTrayIcon>

#include "contacts/chatscontentwinmgr.h"
#include "contacts/vladdcontactswinmgr.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "home/recurringmeetingdetailwinmgr.h"
#include "home/vlaudiotestmgr.h"
#include "home/vlhistoricalmeetinginfomgr.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vlinvitationmgr.h"
#include "invite/vllocalcalendarwinmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "login/joinmeetingdialog.h"
#include "settings/vlsystemsettingmgr.h"
#include "shell/logcategories.h"
#include "shell/vlsignaler.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "top/velmoraapp.h"
#include "top/vlaboutwinmgr.h"
#include "top/vlmainwinimpl.h"

namespace {
VlMainWinMgr* g_instance = nullptr;

std::function<bool()>& trayProbe() {
    static std::function<bool()> probe;
    return probe;
}

template <typename Mgr>
void closeWindow() {
    // Mgr must derive from VlQuickWinMgr for this conversion to compile. A null instance is passed
    // over, so userAboutQuickWinClose can name managers that do not exist at that moment.
    if (VlQuickWinMgr* mgr = Mgr::getInstance()) mgr->close();
}
}  // namespace

VlMainWinMgr* VlMainWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new VlMainWinMgr;
    return g_instance;
}

VlMainWinMgr* VlMainWinMgr::getInstance() { return g_instance; }

void VlMainWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// The menu object is a QObject child of this manager, so it is deleted along with it and the
// destructor has nothing to release.
VlMainWinMgr::VlMainWinMgr(QObject* parent) : VlQuickWinMgr(parent), m_pImpl(new VlMainWinImpl(this)) {
    // Quitting closes the QML windows the same way a logout does.
    connect(VLSignaler::getInstance(), &VLSignaler::sig_userAboutQuickWinClose, this,
            &VlMainWinMgr::userAboutQuickWinClose);
}

VlMainWinMgr::~VlMainWinMgr() = default;

void VlMainWinMgr::setTrayProbe(std::function<bool()> probe) { trayProbe() = std::move(probe); }

void VlMainWinMgr::userClose() {
    // The first call fetches the stored probe and the second runs it. An empty std::function tests
    // false, and then Qt is asked.
    const bool tray = trayProbe() ? trayProbe()() : QSystemTrayIcon::isSystemTrayAvailable();
    if (tray) {
        close();
        return;
    }
    qCDebug(lcApp) << "VlMainWinMgr::userClose no notification area: quitting";
    emit VLSignaler::getInstance()->sig_system_userQuitApp();
}

void VlMainWinMgr::createWindow() { loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Home/Home/VlMainWin.qml"))); }

void VlMainWinMgr::userAboutQuickWinClose() {
    closeWindow<VlAudioTestMgr>();
    closeWindow<VlChoseSharingScreenMgr>();
    closeWindow<VlHistoricalMeetingInfoMgr>();
    closeWindow<VlInvitationMgr>();
    closeWindow<VlMeetingInfoMgr>();
    closeWindow<VlScheduleMeetingDetailMgr>();
    closeWindow<VlSystemSettingMgr>();
    closeWindow<VlAboutWinMgr>();
    closeWindow<VlAddContactsWinMgr>();
    closeWindow<VlScheduleMeetingWinMgr>();
    closeWindow<VlContactsDetailWinMgr>();
    closeWindow<VlLocalCalendarWinMgr>();
    closeWindow<VlOutlookCalendarWinMgr>();
    closeWindow<VlGoogleCalendarWinMgr>();
    closeWindow<ChatsContentWinMgr>();
    closeWindow<RecurringMeetingDetailWinMgr>();
    if (JoinMeetingDialog* join = VelmoraApp::joinMeetingDialog()) join->rejectAndClose();
    destroyWin();
}
