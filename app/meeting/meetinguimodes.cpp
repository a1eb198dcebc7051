// The meeting window's modes (normal, maximized, full screen), the window's
// events, and the layout of its pages that follows the room's window state.

#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/meetingstator.h"
#include "home/vlaudiotestmgr.h"
#include "home/vlmeetinginfomgr.h"
#include "medley/mediainterfaces.h"
#include "meeting/meetingui.h"
#include "meeting/meetinguiform.h"
#include "meeting/meetinguiprivate.h"
#include "meeting/meetinguishared.h"
#include "meeting/meetingwindowflags.h"
#include "shell/imeetinguihost.h"
#include "shell/logcategories.h"
#include "shell/meetingscreens.h"
#include "shell/shellservices.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/marktoolbar.h"
#include "tools/meetingtoolbar.h"
#include "tools/sharecontroltoolui.h"
#include "tools/vlchosesharingscreenmgr.h"
#include "video/cmultivideoui.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"
#include "widgets/vltoast.h"

using namespace MeetingUiShared;

// The mode is a plain number: 1 is maximized and 3 is full screen. Mode 2 is a passing state that
// showEvent and bringToFront replace with the mode held in m_lastWindowMode.
bool MeetingUI::isFullScreen() const { return d_ptr->m_windowMode == 3; }
bool MeetingUI::isMaximized() const { return d_ptr->m_windowMode == 1; }
bool MeetingUI::isMaximizedOrFullScreen() const { return d_ptr->m_windowMode == 1 || d_ptr->m_windowMode == 3; }
int MeetingUI::windowMode() const { return d_ptr->m_windowMode; }
int MeetingUI::lastWindowMode() const { return d_ptr->m_lastWindowMode; }

void MeetingUI::minBtnClicked() { d_ptr->showMinimizedMode(); }

// Swaps the two title buttons and stops title-bar dragging before the mode changes. OnWndState
// also calls this, so the early return keeps a repeated call harmless when the window is already
// maximized.
void MeetingUI::maxBtnClicked() {
    if (d_ptr->m_windowMode == 1) return;
    ui->titleWidget->setMovable(false);
    m_restoreBtn->show();
    m_maxBtn->hide();
    m_restoreBtn->update();
    d_ptr->showMaximizedMode();
}

// The mirror of maxBtnClicked. It acts in mode 1 alone, so a call in full screen leaves the mode
// and the title buttons as they are.
void MeetingUI::restoreBtnClicked() {
    if (d_ptr->m_windowMode != 1) return;
    ui->titleWidget->setMovable(true);
    m_maxBtn->show();
    m_restoreBtn->hide();
    m_maxBtn->update();
    d_ptr->showNormalMode();
}

// Toggles between maximized and normal through the button handlers, so the title buttons and the
// drag setting stay in step with the mode.
void MeetingUI::zoomBtnClicked() {
    if (!isVisible() || isFullScreen()) return;
    if (d_ptr->m_windowMode == 1)
        restoreBtnClicked();
    else
        maxBtnClicked();
}

// Does nothing before login, or while the host has its floating window on screen.
void MeetingUI::activiceShow() {
    if (!ShellServices::isLogin()) return;
    if (m_host && m_host->isFloatingWindowVisible()) return;
    show();
    activateWindow();
}

void MeetingUI::onFullScreenBtnClicked() {
    MeetingUIPrivate* d = d_ptr.get();
    if (d->isFullScreen()) {
        // The bottom bar may have been hidden by onMouseSleepTimeOn, so both bars are shown again
        // before the earlier mode is restored.
        ui->titleWidget->show();
        ui->toolWidget->show();
        showNormal();
        if (d->m_lastWindowMode == 1)
            d->showMaximizedMode();
        else
            d->showNormalMode();
        // onMouseSleepTimeOn hides the bottom bar without checking the mode, so the timer must not
        // keep running once full screen ends.
        d->m_mouseSleepTimer.stop();
    } else {
        d->showFullScreenMode();
    }
    // Has to follow the mode change, because the button's look and tip are chosen from
    // isFullScreen().
    setFullScreenBtnStyle();
    if (d->m_multiVideoUi) d->m_multiVideoUi->relayout();
}

void MeetingUI::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    MeetingUIPrivate* d = d_ptr.get();
    // Coming back from mode 2 swaps the pair: with mode 2 and last mode 1, the window becomes mode
    // 1 and remembers 2 as the last.
    if (d->m_windowMode == 2) {
        d->m_windowMode = d->m_lastWindowMode;
        d->m_lastWindowMode = 2;
    }
    const QSize size = this->size();
    // Narrows the window by one pixel and puts it back, for example 904 to 903 to 904, so that
    // resize handling runs although the final size is unchanged. setFixedSize also pins the
    // minimum and maximum to this size.
    setFixedSize(size.width() - 1, size.height());
    setFixedSize(size);
}

void MeetingUI::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Refits the shared pages after the bottom bar appears or disappears. They are placed by explicit
// geometry, so they don't follow a change of the content area by themselves.
void MeetingUI::placePagesAfterBarShown() {
    MeetingUIPrivate* d = d_ptr.get();
    if (d->m_vncState == 2) placeShareView();
    if (d->m_dataShared) placeWhiteboardPage();
    if (MeetingStator::getInstance()->hasR7Control()) fitR7Page();
}

// Reacts to events of watched objects without consuming them: the result comes from the base
// class, so the watched object still gets the event. The first check covers events that arrive
// while the private data or the form is missing.
bool MeetingUI::eventFilter(QObject* watched, QEvent* event) {
    MeetingUIPrivate* d = d_ptr.get();
    if (!d || !ui) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // In full screen, a press brings back a hidden bottom bar. Stopping and restarting the
            // timer gives the bar a full interval before it can be hidden again, and the tiles and
            // pages are then refitted.
            if (d->isFullScreen() && ui->toolWidget->isHidden()) {
                d->m_mouseSleepTimer.stop();
                ui->toolWidget->show();
                d->m_mouseSleepTimer.start();
                if (d->m_multiVideoUi) d->m_multiVideoUi->relayout();
                placePagesAfterBarShown();
            }
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const int shareMode = m_host ? m_host->getShareMode() : 0;
            // Escape leaves full screen only while the host reports share mode 0; with no host the
            // mode counts as 0.
            if (key->key() == Qt::Key_Escape && d->isFullScreen() && shareMode == 0) {
                onFullScreenBtnClicked();
                placePagesAfterBarShown();
            }
            break;
        }
        case QEvent::Show:
            if (watched == &d->m_moreMenu) {
                // Placed on Show, using the menu's height at that moment. With the button at
                // global (800, 600) and 40 wide, a menu 200 high goes to (780, 410), so its bottom
                // edge overlaps the button's top by 10 pixels.
                const QPoint p = ui->toolWidgetRight->mapToGlobal(ui->moreBtn->pos());
                d->m_moreMenu.move(p.x() - ui->moreBtn->width() / 2, p.y() - d->m_moreMenu.height() + 10);
            } else if (watched == d->m_shareView) {
                // While the share page is visible, the record label sits below the share control
                // bar too. With a title of 35 and a control bar of 40, y is 90; the Hide case
                // below moves it back up to 45.
                d->m_recordeTipLabel->setGeometry(10, ui->titleWidget->height() + d->m_shareControlBar->height() + 15,
                                                  41, 29);
            }
            break;
        case QEvent::Hide:
            if (watched == d->m_shareView)
                d->m_recordeTipLabel->setGeometry(10, ui->titleWidget->height() + 10, 41, 29);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// Takes in a new room window state. The page layout is redone only when Mode or DataActive differs
// from the stored copy, while the floating video, focus and record tip are handled on each call.
void MeetingUI::OnWndState(RoomWndState& state, VideoItemPosList, BOOL) {
    MeetingUIPrivate* d = d_ptr.get();
    IConfDataContainer* c = container();
    IUserManager* users = c ? c->GetUserManager() : nullptr;
    RoomUserInfo local;
    const bool haveLocal = localUser(local);
    const bool presenter = haveLocal && local.DataState == 2;
    const bool onDevice = MeetingStator::getInstance()->isR7Meeting();
    if (state.Mode != d->m_wndState.Mode || state.DataActive != d->m_wndState.DataActive) {
        // Stored before any layout call, because setMeetingLayout and placeShareView read
        // m_wndState.DataActive for a user who is not presenting.
        d->m_wndState.Mode = state.Mode;
        d->m_wndState.DataActive = state.DataActive;
        // A DataActive of 10 or more means the whiteboard. The presenter is left out, so
        // m_dataShared is true just for those who watch someone else's board.
        d->m_dataShared = state.DataActive >= 10 && !presenter;
        bool markToolsMoved = false;
        if (state.DataActive >= 10) {
            IWSketchpad* whiteboard = c ? c->GetWhiteBoard() : nullptr;
            if (haveLocal && (local.WBMarkState == 2 || local.Right == 3) && whiteboard && d->m_markToolBar) {
                const QRect screen = MeetingScreens::primaryGeometry();
                // Puts the bar's top-left corner halfway across and a fifth of the way down: on a
                // 1920 by 1080 screen that is (960, 216).
                d->m_markToolBar->move(static_cast<int>(screen.width() * 0.5), static_cast<int>(screen.height() * 0.2));
                d->m_markToolBar->setDragBtnEnabled(true);
                markToolsMoved = true;
            }
            // The board is still being fetched: say whose it is.
            const int event = whiteboard ? whiteboard->GetState() : 0;
            if (event != WB_STATE_NONE && event != WB_STATE_LOGGED_IN && users) {
                // A data user ID of 0 means none is known, so the toast falls back to the host's
                // name.
                const DWORD dataUser = users->GetDataUserID() ? users->GetDataUserID() : users->GetHostUserID();
                const QString name = elidedUserName(dataUser);
                if (!name.isEmpty())
                    VLToast::getInstance()->showToastOnWidget(this, text("VL10536", "正在加载%1的电子白板").arg(name),
                                                              kToastMs);
            }
        }
        const bool tiled = d->m_tiledBtn && d->m_tiledBtn->qssState() == 1;
        const bool shared = state.DataActive == 1 || state.DataActive >= 10;
        // A watcher on an R7 meeting with tiles on leaves the tiled view when sharing is active.
        // onTiledBtnClicked runs setMeetingLayout itself, so the layout is done once on either
        // path.
        if (presenter || !onDevice || !tiled || !shared)
            setMeetingLayout();
        else
            onTiledBtnClicked();
        showWhiteboardMarkTools(markToolsMoved);
    }
    if (!(haveLocal && local.Offline == 2)) {
        const bool full = state.DataActive != 0;
        const int extraScreens = m_host ? m_host->enabledExtraScreenCount() : 0;
        // With no extra screen, or on R7, the host is asked to refresh the floating video.
        // Otherwise active sharing maximizes the window, unless it is already maximized or full
        // screen.
        if (extraScreens < 1 || onDevice) {
            if (m_host) m_host->refreshFloatingVideo(full, true);
        } else if (full && !isMaximizedOrFullScreen()) {
            maxBtnClicked();
        }
    }
    focusWindow();
    flustRecordTip();
}

// Picks at most one page for the content area (whiteboard, share view or R7) and then refits the
// video tiles and the tool buttons. Nothing changes when the local user can't be found.
void MeetingUI::setMeetingLayout() {
    MeetingUIPrivate* d = d_ptr.get();
    RoomUserInfo local;
    if (!localUser(local)) return;
    const bool presenter = local.DataState == 2;
    int nVideoLayout = videoLayoutChoice();
    const bool bR7 = MeetingStator::getInstance()->isR7Meeting();
    bool bShowWB = false;
    bool bShowShareView = false;
    // A presenter's state is read from the host when there is one; other users rely on the copy
    // kept by OnWndState.
    const int active = presenter && m_host ? m_host->wndState().DataActive : d->m_wndState.DataActive;
    if (active == 1 || active >= 10) {
        if (m_host && m_host->hasFloatingWindow()) nVideoLayout = m_host->floatingVideoLayout();
        // Overrides the floating window's layout chosen just above: when the shared page has its
        // own screen, the main window goes back to its own video layout.
        if (!presenter && d->m_shareScreenId != kNoScreen) nVideoLayout = videoLayoutChoice();
        if (!presenter) {
            bShowWB = active >= 10 && (!bR7 || local.WBMarkState == 2 || local.Right == 3);
            bShowShareView = active == 1 && (!bR7 || d->m_controlling);
        }
    }
    // The R7 page is the fallback. For example, a watcher on R7 with DataActive 1 who is not
    // controlling gets bShowShareView false, so the R7 page stays up.
    const bool bShowR7 = bR7 && !bShowWB && !bShowShareView;
    d->m_r7Page->setVisible(bShowR7);
    d->m_shareView->setVisible(bShowShareView);
    d->m_whiteboardPage->setVisible(bShowWB);
    if (bShowWB) {
        placeWhiteboardPage();
        d->m_whiteboardPage->show();
        d->m_whiteboardPage->raise();
    } else if (bShowShareView) {
        placeShareView();
        d->m_shareView->show();
        d->m_shareView->raise();
    } else if (bShowR7) {
        fitR7Page();
        d->m_r7Page->show();
        d->m_r7Page->raise();
    }
    if (d->m_multiVideoUi) {
        d->m_multiVideoUi->setLayoutMode(nVideoLayout);
        d->m_multiVideoUi->relayout();
    }
    // The save button and the tile button must have their visibility settled before
    // placeToolBtnBar, which counts the buttons that are not hidden.
    d->m_clientSaveWBBtn->setVisible(bShowWB);
    d->updateTileBtnVisible();
    placeToolBtnBar();
    ShellServices::trace(
        "%s bR7 = %d, bShowWB = %d, bShowShareView = %d, bShowR7 = %d, nVideoLayout = %d, m_ClientSaveWBBtn = %d\r\n",
        "MeetingUI::setMeetingLayout", bR7, bShowWB, bShowShareView, bShowR7, nVideoLayout, bShowWB);
}

// Puts the share page either inside the content area or, when a screen is chosen, in a window of
// its own covering that screen, and then reports the canvas rectangle to the viewer.
void MeetingUI::placeShareView() {
    MeetingUIPrivate* d = d_ptr.get();
    QWidget* page = d->m_shareView;
    if (!page) return;
    bool reparented = false;
    if (d->m_shareScreenId == kNoScreen) {
        if (page->parentWidget() != ui->stackedWidget) {
            page->setParent(ui->stackedWidget);
            reparented = true;
        }
        page->setGeometry(0, 0, ui->stackedWidget->width(), ui->stackedWidget->height());
    } else {
        if (page->parentWidget()) {
            page->setParent(nullptr, MeetingWindowFlags::detachedPage());
            reparented = true;
        }
        const QList<QScreen*> screens = QGuiApplication::screens();
        // The chosen index may no longer exist after a monitor is unplugged; the page then keeps
        // its current geometry.
        if (d->m_shareScreenId >= 0 && d->m_shareScreenId < screens.size())
            page->setGeometry(screens.at(d->m_shareScreenId)->geometry());
    }
    // setParent hides a widget, so a page that was moved must be shown again, under the same
    // sharing and R7 conditions that setMeetingLayout uses.
    if (reparented) {
        RoomUserInfo local;
        const bool presenter = localUser(local) && local.DataState == 2;
        const int active = presenter && m_host ? m_host->wndState().DataActive : d->m_wndState.DataActive;
        if (active == 1 && (!MeetingStator::getInstance()->isR7Meeting() || d->m_controlling)) page->show();
    }
    // The viewer hears of the canvas's new rectangle.
    IConfDataContainer* c = container();
    IVncViewMP* view = c ? c->GetVncView() : nullptr;
    if (d->m_vncState == 2 && d->m_vncUserId != 0 && view) {
        // The current configuration is read first, so writing it back changes just Field[1] to
        // Field[4], which take the four values of the canvas rectangle.
        view->GetViewConfig(&d->m_vncViewParam);
        const std::array<int, 4> rect = d->shareCanvasRect();
        for (int i = 0; i < 4; ++i) d->m_vncViewParam.Field[1 + i] = rect[static_cast<size_t>(i)];
        view->SetViewConfig(&d->m_vncViewParam);
    }
}

// Unlike placeShareView, this does not show the page again after setParent has hidden it;
// setMeetingLayout calls show() afterwards.
void MeetingUI::placeWhiteboardPage() {
    MeetingUIPrivate* d = d_ptr.get();
    QWidget* page = d->m_whiteboardPage;
    if (!page) return;
    if (d->m_shareScreenId == kNoScreen) {
        if (page->parentWidget() != ui->stackedWidget) page->setParent(ui->stackedWidget);
        // The screen geometry is applied at the moment of detaching. A page that is already a
        // separate window is left where it is.
        page->setGeometry(0, 0, ui->stackedWidget->width(), ui->stackedWidget->height());
    } else if (page->parentWidget()) {
        page->setParent(nullptr, MeetingWindowFlags::detachedPage());
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (d->m_shareScreenId >= 0 && d->m_shareScreenId < screens.size())
            page->setGeometry(screens.at(d->m_shareScreenId)->geometry());
    }
}

void MeetingUI::fitR7Page() {
    if (d_ptr->m_r7Page) d_ptr->m_r7Page->setGeometry(0, 0, ui->stackedWidget->width(), ui->stackedWidget->height());
}

void MeetingUI::placeToolBtnBar() {
    MeetingUIPrivate* d = d_ptr.get();
    int n = 0;
    for (QWidget* b : {static_cast<QWidget*>(d->m_fullScreenBtn), static_cast<QWidget*>(d->m_tiledBtn),
                       static_cast<QWidget*>(d->m_clientSaveWBBtn)}) {
        // isHidden() tests the button's own flag, so a button still counts while the bar or the
        // window around it is not on screen yet.
        if (b && !b->isHidden()) ++n;
    }
    const int w = ui->stackedWidget->width();
    const int b = d->m_fullScreenBtn->width();
    // With a content width of 904, buttons 29 wide and three of them shown, the bar starts at 904
    // - 102 - 5 = 797 and is 97 wide: three buttons and the two 5-pixel gaps between them.
    d->m_toolBtnBar->setGeometry(w - n * (b + 5) - 5, 5, n * (b + 5) - 5, 29);
    d->m_toolBtnBar->raise();
}

void MeetingUI::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    MeetingUIPrivate* d = d_ptr.get();
    // A resize can arrive before the tool bar has been created, and the code below uses it.
    if (!d || !d->m_toolBtnBar) return;
    // Starting again re-centres a running spinner on the new size.
    if (d->m_loadingWidget->isVisible()) d->m_loadingWidget->start();
    if (d->m_multiVideoUi) d->m_multiVideoUi->refreshLayout();
    if (d->m_wndState.DataActive == 1) placeShareView();
    if (d->m_wndState.DataActive >= 10) placeWhiteboardPage();
    if (MeetingStator::getInstance()->hasR7Control()) fitR7Page();
    placeToolBtnBar();
}

// Flips the button between 0 and 1. State 1 is the record of the tiled view that OnWndState and
// restorePresenterViewForShare check.
void MeetingUI::setTiledBtnStyle() {
    if (!d_ptr->m_tiledBtn) return;
    d_ptr->m_tiledBtn->setQssState(d_ptr->m_tiledBtn->qssState() == 1 ? 0 : 1);
    setTiledBtnTips();
}

// The tip names the view a click leads to, not the current one: in state 1 it offers the speaker
// view.
void MeetingUI::setTiledBtnTips() {
    if (!d_ptr->m_tiledBtn) return;
    d_ptr->m_tiledBtn->setToolTip(d_ptr->m_tiledBtn->qssState() == 1 ? text("VL10069", "主讲视图")
                                                                     : text("VL10211", "平铺视图"));
}

// Here state 0 stands for full screen and 1 for windowed. The state is set from the mode, not
// flipped, so repeated calls are harmless.
void MeetingUI::setFullScreenBtnStyle() {
    if (!d_ptr->m_fullScreenBtn) return;
    if (d_ptr->isFullScreen()) {
        d_ptr->m_fullScreenBtn->setQssState(0);
        d_ptr->m_fullScreenBtn->setToolTip(text("VL10475", "退出全屏"));
    } else {
        d_ptr->m_fullScreenBtn->setQssState(1);
        d_ptr->m_fullScreenBtn->setToolTip(text("VL10131", "全屏"));
    }
}

void MeetingUI::onTiledBtnClicked() {
    setTiledBtnStyle();
    setMeetingLayout();
    setR7VideoLayout();
}

void MeetingUI::closeQuickWindows() {
    if (VlMeetingInfoMgr* info = VlMeetingInfoMgr::getInstance()) info->close();
    if (VlChoseSharingScreenMgr* picker = VlChoseSharingScreenMgr::getInstance()) picker->close();
}

// The click handler is a toggle, so the test for state 1 is needed: without it a call in speaker
// view would turn the tiles on.
void MeetingUI::restorePresenterViewForShare() {
    if (MeetingStator::getInstance()->isR7Meeting() && d_ptr->m_tiledBtn && d_ptr->m_tiledBtn->qssState() == 1)
        onTiledBtnClicked();
}

void MeetingUI::onMouseSleepTimeOn() {
    qCDebug(lcMeeting) << "MeetingUI::onMouseSleepTimeOn";
    MeetingUIPrivate* d = d_ptr.get();
    // In full screen the content area is stretched over the whole primary screen, taking in the
    // strip the bottom bar gives up.
    if (d->isFullScreen()) ui->stackedWidget->setGeometry(MeetingScreens::primaryGeometry());
    ui->toolWidget->hide();
    ui->stackedWidget->show();
    if (d->m_multiVideoUi) {
        d->m_multiVideoUi->relayout();
        // With no tiles to show, the content area is given the window's full size instead.
        if (d->m_multiVideoUi->tileCount() == 0) ui->stackedWidget->setGeometry(0, 0, width(), height());
    }
    placePagesAfterBarShown();
}

void MeetingUI::bringToFront() {
    MeetingUIPrivate* d = d_ptr.get();
    if (!isVisible()) setVisible(true);
    // Full screen is skipped because showNormal() would end it while m_windowMode still said 3.
    if (d->m_windowMode != 3) {
        showNormal();
        // Same swap as in showEvent. If showing the window has already done it, the mode is no
        // longer 2 and nothing is swapped twice.
        if (d->m_windowMode == 2) {
            d->m_windowMode = d->m_lastWindowMode;
            d->m_lastWindowMode = 2;
        }
    }
    if (isHidden()) show();
    if (!isActiveWindow()) activateWindow();
    focusWindow();
}

// Deletes the share and whiteboard pages and clears their pointers, so later calls to
// placeShareView and placeWhiteboardPage return at once. The control bar and canvas pointers are
// cleared here without a delete of their own.
void MeetingUI::resetShareParent() {
    qCDebug(lcMeeting) << "MeetingUI::resetShareParent begin";
    MeetingUIPrivate* d = d_ptr.get();
    if (d) {
        delete d->m_shareView;
        d->m_shareView = nullptr;
        d->m_shareControlBar = nullptr;
        d->m_shareCanvas = nullptr;
        delete d->m_whiteboardPage;
        d->m_whiteboardPage = nullptr;
    }
    qCDebug(lcMeeting) << "MeetingUI::resetShareParent end";
}

// Closes the pop-up windows that are open and marks them with 1 in the user's settings, so
// reShowPopWidget can reopen just those. The keys must match in both methods.
void MeetingUI::hidePopWidget() {
    qCDebug(lcMeeting) << "MeetingUI::hidePopWidget";
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Share"),
                       QStringLiteral("HideWidget"));
    const std::pair<VlQuickWinMgr*, const char*> windows[] = {{VlMeetingInfoMgr::getInstance(), "m_meetingInfoUI"},
                                                              {VlAudioTestMgr::getInstance(), "m_audioSetting"}};
    for (const auto& w : windows) {
        if (w.first && w.first->showState()) {
            w.first->close();
            settings.setValue(QString::fromLatin1(w.second), 1);
        }
    }
}

void MeetingUI::reShowPopWidget() {
    qCDebug(lcMeeting) << "MeetingUI::reShowPopWidget";
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Share"),
                       QStringLiteral("HideWidget"));
    const std::pair<VlQuickWinMgr*, const char*> windows[] = {{VlMeetingInfoMgr::getInstance(), "m_meetingInfoUI"},
                                                              {VlAudioTestMgr::getInstance(), "m_audioSetting"}};
    for (const auto& w : windows) {
        if (w.first && settings.value(QString::fromLatin1(w.second), 0).toInt() == 1) w.first->show();
        // Cleared whether or not the window was shown, so a second call does not reopen a window
        // the user has closed since.
        settings.setValue(QString::fromLatin1(w.second), 0);
    }
}
