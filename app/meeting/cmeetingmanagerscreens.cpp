/*
 * Keeps one video area for each desktop screen and decides which of them are visible.
 * m_vecExtraVideo is indexed by screen number, so the primary screen has an entry too, but its
 * area is not shown. onScreenCountChanged grows the vector and then calls layoutExtraScreens,
 * which places the areas by the dialog's choices, or hideExtraScreens while hasR7Control holds.
 * onExtraScreenDisplayChange switches one screen between user video and the share. The meeting
 * window holds the current and the preferred share screen, which the layout and getDisplayTypeBy
 * read back.
 */
#include <QDebug>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/meetingstator.h"
#include "devices/screens/extrascreensettingdialog.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingui.h"
#include "meeting/meetingwindowflags.h"
#include "panels/floatingwindow.h"
#include "shell/logcategories.h"
#include "shell/meetingscreens.h"
#include "tools/chosesharingscreenimpl.h"
#include "tools/meetingtoolbar.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "video/cmultivideoui.h"
#include "video/cvideoui.h"
#include "widgets/vlsnapframe.h"

// The extra screens' video areas and the screens coming and going.

// ------------------------------------------------------------- extra screens

void CMeetingManager::hideExtraScreens() {
    // Only the current share screen is reset. The preferred one is kept, so layoutExtraScreens can
    // put the share back on it later.
    if (m_pMeetingUi && m_pMeetingUi->shareScreenIndex() != kNoScreen) m_pMeetingUi->setShareScreenIndex(kNoScreen);
    for (CMultiVideoUI* area : m_vecExtraVideo) area->hide();
    refreshFloatingVideo(true, false);
    if (m_pMeetingToolbar) m_pMeetingToolbar->hideExtraScreenBtn();
}

CMultiVideoUI* CMeetingManager::createExtraScreenArea() {
    // Made without a parent, so no widget deletes it: m_vecExtraVideo owns the area and
    // releaseExtraScreens must free it.
    auto* area = new CMultiVideoUI;
    area->SetContainer(m_pContainer);
    area->initView();
    area->setExtraScreen(true);
    area->createTiledButton();
    area->setWindowFlags(MeetingWindowFlags::detachedPage());
    area->setLayoutMode(2);
    area->hide();
    m_vecExtraVideo.push_back(area);
    connect(this, &CMeetingManager::userDataState, area, &CMultiVideoUI::OnUserDataState);
    connect(this, &CMeetingManager::userVideoState, area, &CMultiVideoUI::OnUserVideoState);
    connect(this, &CMeetingManager::userVNCState, area, &CMultiVideoUI::OnUserVNCState);
    // wndState is overloaded, so QOverload has to name the signature to connect.
    connect(this, QOverload<RoomWndState&, VideoItemPosList, BOOL>::of(&CMeetingManager::wndState), area,
            &CMultiVideoUI::OnWndState);
    return area;
}

// Qt drops the connections of a deleted area by itself. The vector must be emptied as well: with
// size 0 every screen id fails the range checks, and no deleted area can be reached.
void CMeetingManager::releaseExtraScreens() {
    for (CMultiVideoUI* area : m_vecExtraVideo) delete area;
    m_vecExtraVideo.clear();
}

// Counts by the same rule layoutExtraScreens uses to show an area. With three areas, two screens,
// primary 0 and screens 0, 1 and 2 enabled, the loop stops before 2 and skips 0, so the result is
// 1.
int CMeetingManager::enabledExtraScreenCount() const {
    if (!m_pExtraScreenDialog) return 0;
    const int screens = MeetingScreens::count();
    const int primary = MeetingScreens::primaryIndex();
    int n = 0;
    for (int i = 0; i < static_cast<int>(m_vecExtraVideo.size()) && i < screens; ++i) {
        if (i != primary && m_pExtraScreenDialog->isScreenEnabled(i)) ++n;
    }
    return n;
}

// Can be called again at any time, since it works out every area afresh. With three areas, two
// screens, primary 0 and only screen 1 enabled, area 0 is placed but hidden, area 1 is shown, area
// 2 is hidden, and shown ends as 1.
void CMeetingManager::layoutExtraScreens() {
    const int screens = MeetingScreens::count();
    if (screens <= 1 || !m_pExtraScreenDialog) {
        hideExtraScreens();
        return;
    }
    const int primary = MeetingScreens::primaryIndex();
    int shown = 0;
    for (int j = 0; j < static_cast<int>(m_vecExtraVideo.size()); ++j) {
        CMultiVideoUI* area = m_vecExtraVideo[static_cast<size_t>(j)];
        // An area past the screens has no screen to show on.
        if (j >= screens) {
            area->hide();
            continue;
        }
        area->setGeometry(MeetingScreens::geometry(j));
        if (m_pExtraScreenDialog->isScreenEnabled(j) && j != primary) {
            area->show();
            area->raise();
            ++shown;
        } else {
            area->hide();
        }
    }
    if (shown > 0) {
        if (m_pMeetingUi) {
            // The share moves back to the preferred screen only while that screen exists and is
            // enabled; otherwise the current share screen is left as it is.
            const int preferred = m_pMeetingUi->preferredShareScreen();
            if (preferred < screens && m_pExtraScreenDialog->isScreenEnabled(preferred))
                m_pMeetingUi->setShareScreenIndex(preferred);
        }
        refreshFloatingVideo(false, false);
    } else {
        if (m_pMeetingUi && m_pMeetingUi->shareScreenIndex() != kNoScreen) m_pMeetingUi->setShareScreenIndex(kNoScreen);
        for (CMultiVideoUI* area : m_vecExtraVideo) area->hide();
        refreshFloatingVideo(true, false);
    }
    // The button depends on there being more than one screen, not on shown, so it stays available
    // when no extra screen is enabled.
    if (m_pMeetingToolbar) m_pMeetingToolbar->showExtraScreenBtn();
    if (m_pFloatingWindow) m_pFloatingWindow->refreshShareList(shown);
}

// Returns false only for a screen id without an area. True means the request was taken, even when
// the area ends up hidden, as on the primary screen.
bool CMeetingManager::onExtraScreenDisplayChange(int screenId, bool bVisible, EN_EXTRAL_SCREEN_DISPLAY_TYPE type,
                                                 QVector<long> userIds) {
    if (screenId == kNoScreen) return false;
    if (screenId < 0 || screenId >= static_cast<int>(m_vecExtraVideo.size())) return false;
    CMultiVideoUI* area = m_vecExtraVideo[static_cast<size_t>(screenId)];
    const bool primary = screenId == MeetingScreens::primaryIndex();
    bool visible = false;
    if (type == EXTRAL_SCREEN_DISPLAY_VIDEO) {
        // Stored before visibility is decided, so getUserByScreenID gives this list even for a
        // hidden area.
        area->setScreenUsers(userIds);
        visible = bVisible && !primary && !MeetingStator::getInstance()->isR7Meeting();
        if (visible) {
            area->setDisplayMode(1);
            area->show();
            area->relayout();
            if (m_pMeetingUi && m_pMeetingUi->shareScreenIndex() == screenId) {
                // Video takes the screen over from the share. The preferred screen is cleared too;
                // otherwise getDisplayTypeBy would go on reporting this screen as a share screen.
                m_pMeetingUi->setPreferredShareScreen(kNoScreen);
                m_pMeetingUi->setShareScreenIndex(kNoScreen);
            }
        }
    } else {
        IUserManager* users = userManager();
        RoomUserInfo local;
        // In this state of the local user the request is accepted but changes nothing: area, share
        // screen and preferred screen keep their values.
        if (users && users->GetLocalUser(local) && local.DataState == 2) return true;
        visible = bVisible && !primary;
        area->setDisplayMode(2);
        if (m_pMeetingUi) {
            if (visible) m_pMeetingUi->setShareScreenIndex(screenId);
            // Set even when the area is not visible, so getDisplayTypeBy reports this screen as a
            // share screen from now on.
            m_pMeetingUi->setPreferredShareScreen(screenId);
        }
    }
    if (!visible) {
        area->hide();
        if (m_pMeetingUi && m_pMeetingUi->shareScreenIndex() == screenId) m_pMeetingUi->setShareScreenIndex(kNoScreen);
    }
    return true;
}

QVector<long> CMeetingManager::getUserByScreenID(int id) {
    if (id < 0 || id >= static_cast<int>(m_vecExtraVideo.size())) return {};
    return m_vecExtraVideo[static_cast<size_t>(id)]->screenUsers();
}

EN_EXTRAL_SCREEN_DISPLAY_TYPE CMeetingManager::getDisplayTypeBy(int screenId) {
    // Without a meeting window there is no preferred share screen, and the answer is video.
    return m_pMeetingUi && screenId == m_pMeetingUi->preferredShareScreen() ? EXTRAL_SCREEN_DISPLAY_SHARE
                                                                            : EXTRAL_SCREEN_DISPLAY_VIDEO;
}

void CMeetingManager::onScreenCountChanged(int count) {
    qCDebug(lcMeeting) << "CMeetingManager::onScreenCountChanged" << count;
    if (!m_pContainer || !m_pContainer->IsInMeeting()) return;
    // The vector only grows here: going from one area to a count of three adds two, while a lower
    // count removes none and leaves the surplus for layoutExtraScreens to hide.
    while (static_cast<int>(m_vecExtraVideo.size()) < count) {
        CMultiVideoUI* area = createExtraScreenArea();
        // The signals connected in createExtraScreenArea bring later changes only, so a new area
        // is first given the users already shown in the main video.
        if (m_pMainVideoUi) {
            for (CVideoUI* tile : m_pMainVideoUi->tiles()) area->addUserVideo(tile->GetUserID(), tile->GetChannelID());
        }
        area->clearScreenUsers();
    }
    // Refreshed before the layout below, which reads the enabled screens from this dialog.
    if (m_pExtraScreenDialog) m_pExtraScreenDialog->refresh();
    // The screen picker offers a choice only between two or more screens;
    // an open one shows the screens there are now.
    VlChoseSharingScreenMgr* picker = VlChoseSharingScreenMgr::getInstance();
    if (picker && picker->showState()) {
        if (count >= 2)
            picker->getImpl()->load();
        else
            picker->close();
    }
    if (MeetingStator::getInstance()->hasR7Control()) {
        hideExtraScreens();
    } else {
        layoutExtraScreens();
    }
}

// Acts only in share mode 2 with a floating window, and a null rectangle is ignored.
void CMeetingManager::shareScreenRemoved(const QRect& gone) {
    if (m_shareMode != 2 || !m_pFloatingWindow || gone.isNull()) return;
    const RECT r = m_pFloatingWindow->getSnapframe()->rect();
    // The centre decides which screen the frame belongs to when it overlaps two. A frame from
    // (1920, 0) to (3840, 1080) has its centre at (2880, 540), so the share stops if the screen
    // that starts at x 1920 goes.
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    if (!gone.contains(centre)) return;
    qCDebug(lcMeeting) << "CMeetingManager::shareScreenRemoved: the shared screen is gone";
    m_pFloatingWindow->stopBtnClicked();
}
