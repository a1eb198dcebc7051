/*
 * Moves the meeting window between its four modes, builds the saved-recording message, decides
 * when the tile button shows and passes on cancels made on the loading screen. Each mode method
 * changes the window first, then calls saveWindowMode and setWindowMode in that order, so that the
 * mode being left is remembered. The cancel methods stop the loading widget and then report
 * through VLSignaler.
 */
#include "meeting/meetinguiprivate.h"

#include <QDebug>
#include <QLabel>

#include "actions/iconfrecorder.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/meetingstator.h"
#include "meeting/camerachooseui.h"
#include "meeting/meetingui.h"
#include "meeting/meetinguiform.h"
#include "meeting/microphonechooseui.h"
#include "shell/guicommon.h"
#include "shell/imeetinguihost.h"
#include "shell/logcategories.h"
#include "shell/meetingrecords.h"
#include "shell/meetingscreens.h"
#include "shell/shellservices.h"
#include "shell/vlsignaler.h"
#include "tools/recordui.h"
#include "video/cmultivideoui.h"
#include "vlclock/vldelaytimer.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

MeetingUIPrivate::MeetingUIPrivate(MeetingUI* q) : q_ptr(q) {
    // Counts five seconds once per start; showFullScreenMode starts it.
    m_mouseSleepTimer.setInterval(5000);
    m_mouseSleepTimer.setSingleShot(true);
}

// Deleting a null pointer does nothing, so a chooser released earlier must also have its pointer
// cleared, or it would be freed twice.
MeetingUIPrivate::~MeetingUIPrivate() {
    delete m_ownCameraChooseUi;
    delete m_ownMicrophoneChooseUi;
}

void MeetingUIPrivate::showNormalMode() {
    MeetingUI* q = q_ptr;
    QSize size(900, 645);
    const QRect screen = MeetingScreens::primaryGeometry();
    // Shrinks by a tenth until both sides fit. On an 800 x 600 screen 900 x 645 becomes 810 x 580,
    // still too wide, then 729 x 522. Rounding down takes the size to 0 in the end, so the tests
    // above zero stop the loop when the screen's rectangle is empty.
    while ((size.height() > screen.height() || size.width() > screen.width()) && size.width() > 0 &&
           size.height() > 0) {
        size = QSize(static_cast<int>(size.width() * 0.9), static_cast<int>(size.height() * 0.9));
    }
    q->m_maxBtn->show();
    q->m_restoreBtn->hide();
    q->ui->titleWidget->setMovable(true);
    // With the default widths the title may take 300 + 300 = 600 px here and 450 + 300 = 750 px
    // when maximised.
    q->ui->titleWidget->titleLabel()->setMaximumWidth(m_titleWidthNormal + m_titleLabelExtraWidth);
    q->ui->titleWidget->setFixedWidth(size.width());
    // The fixed size has to change before the geometry, because the limits left by another mode
    // would otherwise clamp the new size.
    q->setFixedSize(size);
    // Centres the window: on 1920 x 1080 the full 900 x 645 lands at (510, 217).
    q->setGeometry(static_cast<int>((screen.width() - size.width()) * 0.5),
                   static_cast<int>((screen.height() - size.height()) * 0.5), size.width(), size.height());
    saveWindowMode();
    setWindowMode(0);
}

// Takes its size from m_availableGeometry, which must be filled in beforehand. The window can't be
// dragged in this mode.
void MeetingUIPrivate::showMaximizedMode() {
    MeetingUI* q = q_ptr;
    q->m_maxBtn->hide();
    q->m_restoreBtn->show();
    q->ui->titleWidget->setMovable(false);
    q->ui->titleWidget->titleLabel()->setMaximumWidth(m_titleWidthMaximized + m_titleLabelExtraWidth);
    q->ui->titleWidget->setFixedWidth(m_availableGeometry.width());
    q->setFixedSize(m_availableGeometry.size());
    q->setGeometry(m_availableGeometry);
    saveWindowMode();
    setWindowMode(1);
}

// Leaves the geometry alone; m_lastWindowMode then holds the mode the window was minimised from.
void MeetingUIPrivate::showMinimizedMode() {
    q_ptr->showMinimized();
    saveWindowMode();
    setWindowMode(2);
}

void MeetingUIPrivate::showFullScreenMode() {
    // No mode method here shows the title bar again, so leaving full screen needs that done by the
    // caller.
    q_ptr->ui->titleWidget->hide();
    // The normal and maximised modes fix the window's size; full screen
    // takes the whole screen's.
    const QRect screen = MeetingScreens::primaryGeometry();
    q_ptr->setFixedSize(screen.size());
    q_ptr->setGeometry(screen);
    q_ptr->showFullScreen();
    m_mouseSleepTimer.start();
    saveWindowMode();
    setWindowMode(3);
}

// Makes new objects on each call, so it is meant to run once, before a recording's end is
// announced.
void MeetingUIPrivate::buildRecordSavedTip() {
    MeetingUI* q = q_ptr;
    m_recordSavedTipTimer = new VLDelayTimer(q);
    m_recordSavedTipTimer->setInterval(2000);
    m_recordSavedTipTimer->setSingleShot(true);
    m_recordSavedTip = new VLLabel(q);
    m_recordSavedTip->hide();
    QObject::connect(m_recordSavedTipTimer, &VLDelayTimer::timeout, m_recordSavedTip, &QWidget::hide);
    m_recordSavedTip->setWordWrap(true);
    m_recordSavedTip->setAlignment(Qt::AlignCenter);
    m_recordSavedTip->setFixedWidth(280);
    m_recordSavedTip->setMinimumHeight(60);
    m_recordSavedTip->setMaximumHeight(80);
    m_recordSavedTip->setStyleSheet(
        QStringLiteral("background-color:black; color:#CCC; font:14px; padding:10px 16px; "));
    // As a popup the label is a window of its own although q is its parent, so move takes screen
    // coordinates.
    m_recordSavedTip->setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    const QRect screen = MeetingScreens::primaryGeometry();
    m_recordSavedTip->move(screen.width() / 2 - m_recordSavedTip->width() / 2,
                           screen.height() / 2 - m_recordSavedTip->height() / 2);
    QObject::connect(m_recordSavedTip, &QLabel::linkActivated, q, [this](const QString&) {
        IConfDataContainer* container = q_ptr->container();
        IConfRecorder* recorder = container ? container->GetRecorder() : nullptr;
        const char16_t* path = recorder ? recorder->GetRecordFilePath() : nullptr;
        // Stopped first, so that the two-second timeout can't hide the label while it is being
        // used to reveal the file.
        m_recordSavedTipTimer->stop();
        if (path && *path) {
            RecordUi::revealRecording(m_recordSavedTip, QString::fromUtf16(path));
            return;
        }
        m_recordSavedTip->hide();
    });
}

// Starts from "more than one tile", lets a share watched from elsewhere hide the button, then lets
// two later rules bring it back. Three tiles while viewing someone's screen give hidden, but shown
// if an extra screen is enabled and m_shareScreenId is not 0xFFFF.
void MeetingUIPrivate::updateTileBtnVisible() {
    if (!m_tiledBtn) return;
    const int tiles = m_multiVideoUi ? m_multiVideoUi->tileCount() : 0;
    const bool sharing = m_vncState == 2 || m_dataShared;
    IConfDataContainer* container = q_ptr->container();
    IUserManager* users = container ? container->GetUserManager() : nullptr;
    const bool presenting = users && users->GetDataUserID() == users->GetLocalUserID();
    const bool onDevice = MeetingStator::getInstance()->isR7Meeting();
    bool visible = tiles > 1;
    if (sharing && !presenting && !onDevice) visible = false;
    const int extraScreens = q_ptr->m_host ? q_ptr->m_host->enabledExtraScreenCount() : 0;
    if (tiles > 1 && extraScreens >= 1 && m_shareScreenId != 0xFFFF) visible = true;
    // On the device a single tile is enough while another participant shares, and this rule comes
    // last so that nothing above overrides it.
    if (onDevice && (tiles > 1 || (tiles == 1 && sharing && !presenting))) visible = true;
    m_tiledBtn->setVisible(visible);
    ShellServices::trace("%s TileBtn Visible = %d.\r\n", "MeetingUIPrivate::updateTileBtnVisible", visible ? 1 : 0);
}

// Sends the cancel signal first, then a failed response with status 0, so those waiting for the
// start get an answer.
void MeetingUIPrivate::cancelStart() {
    qCDebug(lcMeeting) << "cancelStart";
    m_loadingWidget->stop();
    VLSignaler* hub = VLSignaler::getInstance();
    emit hub->sig_meeting_cancelStart();
    MeetingResponse response(false, QString());
    response.uiStatus = 0;
    emit hub->sig_meeting_startResponse(response);
}

// Uses the same cancel signal as cancelStart, but answers through the join response and with
// status 5.
void MeetingUIPrivate::cancelJoin() {
    qCDebug(lcMeeting) << "cancelJoin";
    m_loadingWidget->stop();
    VLSignaler* hub = VLSignaler::getInstance();
    emit hub->sig_meeting_cancelStart();
    MeetingResponse response(false, QString());
    response.uiStatus = 5;
    emit hub->sig_meeting_joinResponse(response);
}

void MeetingUIPrivate::cancelClose() {
    m_loadingWidget->stop();
    emit VLSignaler::getInstance()->sig_meeting_closeRequest();
}

// Measured from the canvas's own corner, so left and top are 0. Without a canvas all four are 0.
std::array<int, 4> MeetingUIPrivate::shareCanvasRect() const {
    if (!m_shareCanvas) return {{0, 0, 0, 0}};
    return {{0, 0, m_shareCanvas->width(), m_shareCanvas->height()}};
}
