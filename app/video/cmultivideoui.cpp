/*
 * Shows the video tiles of one area, one per user and channel, and arranges them in a grid.
 * m_vecVideoUi holds the tiles; m_screenVideoUi points at those of the users chosen for an
 * extended display. Handlers for users, streams and buttons change these lists, the layout mode or
 * the page, which counts from 1. relayout then drops departed users, sorts, runs one of five
 * layouts and hides what was not placed; addUserVideo leaves that call to its caller. Remote
 * frames for extended displays are copied in OnMediaData and delivered on the UI thread.
 */
#include "video/cmultivideoui.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "actions/iconfrecorder.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingside.h"
#include "shell/skinimages.h"
#include "shell/uithread.h"
#include "video/cvideoui.h"

namespace {

// Video-state changes of all areas, in order; the UI thread only.
int g_videoStateCounter = 0;
// Live areas, not owned. The constructor appends an area as its last step and the destructor takes
// it out first, so handleMediaData meets no half-built one.
QVector<CMultiVideoUI*> g_areas;

// One arg() call replaces every %1, so PreVideo gives PreVideoNormal.png, PreVideoHover.png and
// PreVideoPush.png.
QString pagingStyle(const QString& name) {
    return QStringLiteral(
               "QPushButton{image: url(:/new/prefix1/image/skin/%1Normal.png);}QPushButton:hover{image: "
               "url(:/new/prefix1/image/skin/%1Hover.png);}QPushButton:pressed{image: "
               "url(:/new/prefix1/image/skin/%1Push.png);}QToolTip{color:black; background-color:white;}")
        .arg(name);
}

QPushButton* makePagingButton(QWidget* parent, const QString& name, int w, int h) {
    auto* button = new QPushButton(parent);
    button->setFixedSize(w, h);
    button->setStyleSheet(pagingStyle(name));
    // Stays hidden until relayout finds tiles on that side to turn to.
    button->hide();
    return button;
}

}  // namespace

QVector<CMultiVideoUI*> CMultiVideoUI::areas() { return g_areas; }

CMultiVideoUI::CMultiVideoUI(QWidget* parent) : IMultiVideoUi(parent) {
    initSkinImages();
    // Tooltips also appear while the window is not the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    if (IConfDataContainer* container = CoreServices::dataContainer()) {
        if (IConfConfig* config = container->GetConfig()) {
            AVParam param;
            config->ReadAVParam(param);
            m_showAllVideoInfo = param.ShowAllVideoInfo != 0 ? TRUE : FALSE;
        }
    }
    m_pGrid = new QGridLayout(this);
    m_pGrid->setContentsMargins(1, 1, 1, 1);
    m_pGrid->setSpacing(2);
    m_pPreBtn = makePagingButton(this, "PreVideo", 18, 38);
    m_pNextBtn = makePagingButton(this, "NextVideo", 18, 38);
    m_pUpBtn = makePagingButton(this, "UpVideo", 38, 18);
    m_pDownBtn = makePagingButton(this, "DownVideo", 38, 18);
    connect(m_pPreBtn, &QPushButton::clicked, this, &CMultiVideoUI::onPreBtnClicked);
    connect(m_pNextBtn, &QPushButton::clicked, this, &CMultiVideoUI::onNextBtnClicked);
    connect(m_pUpBtn, &QPushButton::clicked, this, &CMultiVideoUI::onUpBtnClicked);
    connect(m_pDownBtn, &QPushButton::clicked, this, &CMultiVideoUI::onDownBtnClicked);
    // Created without a parent, like the placeholders below; place() makes them children of the
    // area when a layout first uses them.
    m_pContent = new QWidget();
    m_pContent->hide();
    for (QLabel*& label : m_placeholders) {
        label = new QLabel();
        label->setStyleSheet("border:none;image: url(:/new/prefix1/image/skin/VideoBG1.bmp)");
        label->hide();
    }
    // Sets the tooltips of the four buttons, so it must come after their creation, as must
    // addListener, through which later language changes call it.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
    g_areas.append(this);
}

CMultiVideoUI::~CMultiVideoUI() {
    g_areas.removeAll(this);
    CVLLanguageManager::getInstance()->removeListener(this);
    // A widget that was placed is a child of the area and is deleted with it; one that never was,
    // here or among the placeholders, must be deleted by hand.
    if (m_pContent && !m_pContent->parentWidget()) delete m_pContent;
    while (!m_vecVideoUi.empty()) removeTile(m_vecVideoUi.front());
    for (QLabel* label : m_placeholders)
        if (!label->parentWidget()) delete label;
}

void CMultiVideoUI::onLanguageChanged() {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    setWindowTitle(lang->text("VL10423", QString::fromUtf8("视频窗体")));
    const QString previous = lang->text("VL10046", QString::fromUtf8("上一个"));
    const QString next = lang->text("VL10053", QString::fromUtf8("下一个"));
    m_pPreBtn->setToolTip(previous);
    m_pUpBtn->setToolTip(previous);
    m_pNextBtn->setToolTip(next);
    m_pDownBtn->setToolTip(next);
}

// winId() creates the native window if there is none yet.
HWND CMultiVideoUI::GetWnd() { return reinterpret_cast<HWND>(winId()); }

// Gives 0 when there is no container or user manager.
DWORD CMultiVideoUI::localUserId() const {
    IUserManager* users = m_pContainer ? m_pContainer->GetUserManager() : nullptr;
    return users ? users->GetLocalUserID() : 0;
}

void CMultiVideoUI::createTiledButton() {
    if (m_pTiledBtn) return;
    m_pTiledBtn = new QPushButton(this);
    // The position is provisional; placeButtons moves the button to the top right.
    m_pTiledBtn->setGeometry(0, 0, 44, 29);
    updateTiledButton();
    connect(m_pTiledBtn, &QPushButton::clicked, this, &CMultiVideoUI::onTiledBtnClicked);
    if (!m_extraScreen) m_pTiledBtn->hide();
}

// ---- tiles ----

CVideoUI* CMultiVideoUI::findVideoUi(DWORD userId, BYTE channelId) {
    for (CVideoUI* tile : m_vecVideoUi)
        if (tile->GetUserID() == userId && tile->GetChannelID() == channelId) return tile;
    return nullptr;
}

// Returns null when BaseCreate or StartRecv fails, having destroyed the half-made tile. The new
// tile is in no list yet; addUserVideo enters it.
CVideoUI* CMultiVideoUI::createVideoUi(DWORD userId, BYTE channelId) {
    auto* tile = new CVideoUI(this);
    tile->SetContainer(m_pContainer);
    tile->SetUserID(userId);
    tile->SetChannelID(channelId);
    tile->setOnExtendedDisplay(m_extraScreen);
    if (!tile->BaseCreate(GetWnd())) {
        tile->BaseDestroy();
        delete tile;
        return nullptr;
    }
    tile->setRenderMode(3);
    tile->setShowVideoInfo(m_showAllVideoInfo != 0);
    // No reception is started for an extended display: its tiles are fed frame by frame from
    // handleMediaData.
    if (m_extraScreen) return tile;
    IMultiAVMP* media = m_pContainer ? m_pContainer->GetMultiAVMP() : nullptr;
    // Only remote users are received. StartRecv gets the tile's render handle, which is why it
    // comes after BaseCreate has succeeded.
    if (userId != localUserId() && media) {
        const HRESULT hr =
            media->StartRecv(userId, MEDIA_KIND_VIDEO, channelId, static_cast<DWORD>(tile->renderHandle()));
        if (hr < 0) {
            tile->BaseDestroy();
            delete tile;
            return nullptr;
        }
    }
    return tile;
}

// A user and channel already present count as success and the existing tile is left alone. A new
// tile is not placed until the caller's relayout, so several can be added for one pass.
bool CMultiVideoUI::addUserVideo(DWORD userId, BYTE channelId) {
    VL_ASSERT_UI_THREAD();
    if (findVideoUi(userId, channelId)) return true;
    CVideoUI* tile = createVideoUi(userId, channelId);
    if (!tile) return false;
    if (m_pContainer)
        if (IConfRecorder* recorder = m_pContainer->GetRecorder())
            recorder->OnRecvMedia(userId, MEDIA_KIND_VIDEO, channelId, 1, 0);
    m_vecVideoUi.push_back(tile);
    if (m_extraScreen && m_screenUsers.contains(static_cast<long>(userId))) m_screenVideoUi.push_back(tile);
    // The choices are kept per user, not per channel, and outlive the tile: a user who returns
    // gets the last setting back, which for the video info overrides the area-wide one from
    // createVideoUi.
    if (m_videoInfoChoices.contains(userId)) tile->setShowVideoInfo(m_videoInfoChoices.value(userId));
    if (m_audioInfoChoices.contains(userId)) tile->setShowAudioInfo(m_audioInfoChoices.value(userId));
    connect(tile, &CVideoUI::sigShowVideoInfo, this, [this, userId](bool on) { m_videoInfoChoices[userId] = on; });
    connect(tile, &CVideoUI::sigShowAudioInfo, this, [this, userId](bool on) { m_audioInfoChoices[userId] = on; });
    return true;
}

// Takes the tile out of both lists and the grid before deleting it, so that no later pass meets a
// dangling pointer. It must not lay out again, because dropDepartedTiles calls it from inside
// relayout.
void CMultiVideoUI::removeTile(CVideoUI* tile) {
    if (!tile) return;
    m_vecVideoUi.erase(std::remove(m_vecVideoUi.begin(), m_vecVideoUi.end(), tile), m_vecVideoUi.end());
    m_screenVideoUi.erase(std::remove(m_screenVideoUi.begin(), m_screenVideoUi.end(), tile), m_screenVideoUi.end());
    m_pGrid->removeWidget(tile);
    const DWORD userId = tile->GetUserID();
    const BYTE channelId = tile->GetChannelID();
    tile->ShowView(FALSE);
    // The stream is ended before BaseDestroy, since StartRecv may have been handed this tile's
    // render handle.
    if (m_pContainer) {
        if (userId == localUserId()) {
            if (IConfRecorder* recorder = m_pContainer->GetRecorder())
                recorder->OnRecvMedia(userId, MEDIA_KIND_VIDEO, channelId, 0, 0);
        } else {
            m_pContainer->StopRecvVideo(userId, channelId);
        }
        tile->BaseDestroy();
    }
    delete tile;
}

void CMultiVideoUI::removeUserVideo(DWORD userId, BYTE channelId) {
    VL_ASSERT_UI_THREAD();
    CVideoUI* tile = findVideoUi(userId, channelId);
    if (!tile) return;
    removeTile(tile);
    // When the remaining tiles fit on one page, the first page is restored: six in mode 1 (one
    // large, five in the strip), five in mode 5, four in mode 4.
    const int n = static_cast<int>(currentList().size());
    if ((m_layoutMode == 1 && n <= 6) || (m_layoutMode == 5 && n <= 5) || (m_layoutMode == 4 && n <= 4))
        m_pageIndex = 1;
    relayout();
}

bool CMultiVideoUI::removeUserVideos(DWORD userId) {
    VL_ASSERT_UI_THREAD();
    // Collected first, because removeTile erases from the list being walked.
    std::vector<CVideoUI*> gone;
    for (CVideoUI* tile : m_vecVideoUi)
        if (tile->GetUserID() == userId) gone.push_back(tile);
    for (CVideoUI* tile : gone) removeTile(tile);
    if (gone.empty()) return false;
    relayout();
    return true;
}

void CMultiVideoUI::dropDepartedTiles() {
    IUserManager* users = m_pContainer ? m_pContainer->GetUserManager() : nullptr;
    // Without a user manager nobody can be judged to have left, so the tiles stay.
    if (!users) return;
    std::vector<CVideoUI*> gone;
    for (CVideoUI* tile : m_vecVideoUi) {
        RoomUserInfo user;
        if (!users->GetUser(tile->GetUserID(), user)) gone.push_back(tile);
    }
    // A departed participant's stream is stopped and unbound like any other.
    for (CVideoUI* tile : gone) removeTile(tile);
}

void CMultiVideoUI::refreshLocalVideo() {
    VL_ASSERT_UI_THREAD();
    const DWORD local = localUserId();
    for (CVideoUI* tile : m_vecVideoUi) {
        if (tile->GetUserID() != local) continue;
        if (!tile->renderHandle()) {
            tile->rebindLocalVideo();
            relayout();
        }
        // relayout may have sorted m_vecVideoUi or deleted tiles, so the walk cannot go on after
        // it.
        break;
    }
    for (CVideoUI* tile : m_vecVideoUi)
        if (tile->isVisible()) tile->repaint();
}

void CMultiVideoUI::recreateLocalVideo() {
    VL_ASSERT_UI_THREAD();
    const DWORD local = localUserId();
    for (CVideoUI* tile : m_vecVideoUi) {
        if (tile->GetUserID() != local) continue;
        // The controller removes and adds that channel on every area; until
        // it offers that, this area does it for itself.
        const BYTE channel = tile->GetChannelID();
        // Both calls change m_vecVideoUi, so the loop has to be left right after them. If adding
        // fails, the area stays without the tile.
        removeUserVideo(local, channel);
        if (addUserVideo(local, channel)) relayout();
        return;
    }
}

// ---- extended displays ----

void CMultiVideoUI::setScreenUsers(const QVector<long>& users) {
    VL_ASSERT_UI_THREAD();
    m_screenVideoUi.clear();
    m_screenUsers = users;
    for (long id : users)
        for (CVideoUI* tile : m_vecVideoUi)
            if (static_cast<long>(tile->GetUserID()) == id) m_screenVideoUi.push_back(tile);
    relayout();
}

void CMultiVideoUI::clearScreenUsers() {
    VL_ASSERT_UI_THREAD();
    m_screenVideoUi.clear();
    m_screenUsers.clear();
    relayout();
}

// Mode 2 blanks an extended display: its tiles are hidden and relayout places nothing until the
// mode changes. Other modes are only stored, so the tiles return with the next relayout, not from
// this call.
void CMultiVideoUI::setDisplayMode(int mode) {
    VL_ASSERT_UI_THREAD();
    m_displayMode = mode;
    if (mode != 2) return;
    if (m_pTiledBtn) m_pTiledBtn->hide();
    for (CVideoUI* tile : m_screenVideoUi) tile->hide();
    update();
}

// Also overwrites the saved choice of each user who has a tile now. The choice of a user without
// one is kept and applies when a tile is added for that user.
void CMultiVideoUI::SetShowAllVideoInfo(BOOL show) {
    VL_ASSERT_UI_THREAD();
    if (show == m_showAllVideoInfo) return;
    m_showAllVideoInfo = show;
    for (CVideoUI* tile : m_vecVideoUi) {
        tile->setShowVideoInfo(show != 0);
        m_videoInfoChoices[tile->GetUserID()] = show != 0;
    }
}

// ---- media data ----

long CMultiVideoUI::OnMediaData(BYTE, BYTE, BYTE* data, DWORD length, DWORD userId, DWORD) {
    if (!data || length == 0) return 0;
    // The handler runs after this method has returned the buffer to its caller, so the frame is
    // copied. Queuing to this object moves the work to its thread, and Qt drops the call if the
    // area has been deleted by then.
    const QByteArray copy(reinterpret_cast<const char*>(data), static_cast<int>(length));
    QMetaObject::invokeMethod(
        this, [this, userId, copy] { handleMediaData(userId, copy); }, Qt::QueuedConnection);
    return 0;
}

void CMultiVideoUI::handleMediaData(DWORD userId, const QByteArray& data) {
    VL_ASSERT_UI_THREAD();
    if (!MeetingSide::meetingManager() || !m_pContainer) return;
    if (userId == localUserId()) return;
    IVideoRenderManager* render = m_pContainer->GetRemoteRenderManager();
    if (!render) return;
    // Whichever area received the frame, it goes to that user's tiles on all extended displays.
    for (CMultiVideoUI* area : g_areas) {
        if (!area->m_extraScreen) continue;
        for (CVideoUI* tile : area->m_vecVideoUi)
            if (tile->GetUserID() == userId)
                render->InputFrame(tile->renderHandle(), reinterpret_cast<const BYTE*>(data.constData()),
                                   static_cast<DWORD>(data.size()));
    }
}

// ---- slots ----

void CMultiVideoUI::OnUserDataState(DWORD dwStateUserID, BYTE bDataState) {
    VL_ASSERT_UI_THREAD();
    CVideoUI* tile = nullptr;
    for (CVideoUI* t : m_vecVideoUi)
        if (t->GetUserID() == dwStateUserID) {
            tile = t;
            break;
        }
    if (!tile) return;
    RoomUserInfo user;
    IUserManager* users = m_pContainer ? m_pContainer->GetUserManager() : nullptr;
    if (users) users->GetUser(dwStateUserID, user);
    // A smaller number sorts earlier and the first match wins: a user with data state 2 and Right
    // 3 gets 1, not 2.
    int priority = 0xFFFF;
    if (bDataState == 2)
        priority = 1;
    else if (user.Right == 3)
        priority = 2;
    else if (users && dwStateUserID == users->GetLocalUserID())
        priority = 3;
    tile->setSortPriority(priority);
    relayout();
}

void CMultiVideoUI::OnUserVideoState(DWORD dwStateUserID, BYTE, BYTE bID) {
    VL_ASSERT_UI_THREAD();
    CVideoUI* tile = findVideoUi(dwStateUserID, bID);
    if (!tile) {
        // Without a tile there is nothing to sort, but the page is still pulled back for the next
        // pass: with 8 tiles, page 5 becomes 3, the last with five tiles in the strip.
        const int n = static_cast<int>(currentList().size());
        while (n - m_pageIndex < 5 && m_pageIndex != 1) --m_pageIndex;
        return;
    }
    RoomUserInfo user;
    IUserManager* users = m_pContainer ? m_pContainer->GetUserManager() : nullptr;
    if (users) users->GetUser(dwStateUserID, user);
    int priority = 0xFFFF;
    if (user.DataState == 2)
        priority = 1;
    else if (user.Right == 3)
        priority = 2;
    tile->setSortPriority(priority);
    // moveLocalTo finds the local tile by this mark.
    if (users && dwStateUserID == users->GetLocalUserID()) tile->markLocalVideo();
    // The counter only grows, so among tiles of equal priority the one whose state changed last
    // comes last.
    tile->setVideoStateSequence(++g_videoStateCounter);
    relayout();
}

void CMultiVideoUI::OnUserVNCState(DWORD, BYTE) {}

void CMultiVideoUI::OnWndState(RoomWndState&, VideoItemPosList, BOOL) {}

// On an extended display the user's tiles go in relayout, through dropDepartedTiles, once the user
// manager no longer finds the user.
void CMultiVideoUI::OnUserLeave(DWORD userID) {
    VL_ASSERT_UI_THREAD();
    m_screenUsers.removeAll(static_cast<long>(userID));
    if (m_extraScreen) relayout();
}

void CMultiVideoUI::onNormalBtnClicked() {
    m_layoutMode = 1;
    relayout();
}

void CMultiVideoUI::onTiledBtnClicked() {
    // Switches between presenter (1) and tiled (2) only; a click in another mode is ignored.
    if (m_layoutMode == 1)
        m_layoutMode = 2;
    else if (m_layoutMode == 2)
        m_layoutMode = 1;
    else
        return;
    updateTiledButton();
    relayout();
}

void CMultiVideoUI::onPreBtnClicked() {
    const int n = static_cast<int>(currentList().size());
    // There is something to page only when the tiles exceed one page: from 7 in mode 1, from 6 in
    // mode 5.
    if (!((m_layoutMode == 1 && n > 6) || (m_layoutMode == 5 && n > 5))) return;
    if (m_pageIndex < 2) {
        m_pageIndex = 1;
        return;
    }
    --m_pageIndex;
    relayout();
}

void CMultiVideoUI::onNextBtnClicked() {
    const int n = static_cast<int>(currentList().size());
    // A click moves the strip by one tile, and page + strip is the index of the first tile beyond
    // it. With 8 tiles in mode 1, page 3 shows list[3] to list[7]; 3 + 5 is not below 8, so that
    // is the last page.
    int strip = 0;
    if (m_layoutMode == 1 && n > 6)
        strip = 5;
    else if (m_layoutMode == 5 && n > 5)
        strip = 4;
    else
        return;
    if (m_pageIndex + strip < n) {
        ++m_pageIndex;
        relayout();
    } else {
        m_pageIndex = n - strip;
    }
}

void CMultiVideoUI::onUpBtnClicked() {
    const int n = static_cast<int>(currentList().size());
    if (m_layoutMode != 4 || n <= 4) return;
    if (m_pageIndex < 2) {
        m_pageIndex = 1;
        return;
    }
    --m_pageIndex;
    relayout();
}

void CMultiVideoUI::onDownBtnClicked() {
    const int n = static_cast<int>(currentList().size());
    if (m_layoutMode != 4 || n <= 4) return;
    // The column shows list[page - 1] to list[page + 2], so page + 3 is the first index below it;
    // with 6 tiles the last page is 3.
    if (m_pageIndex + 3 < n) {
        ++m_pageIndex;
        relayout();
    } else {
        m_pageIndex = n - 3;
    }
}

// ---- layout ----

void CMultiVideoUI::raiseChild(QWidget* widget) {
    if (widget->parentWidget() != this) widget->setParent(this);
    widget->show();
    widget->QWidget::raise();
}

// Widgets stay children of the area between passes: taking each one out and
// back in on every pass re-polished and re-created it for the same result.
// What a pass does not place is hidden afterwards (hideUnplaced).
void CMultiVideoUI::place(QWidget* widget, int row, int column, int rowSpan, int columnSpan) {
    if (widget->parentWidget() != this) widget->setParent(this);
    m_pGrid->addWidget(widget, row, column, rowSpan, columnSpan);
    widget->show();
}

// Only empties the grid. The widgets stay visible until hideUnplaced, which tells by indexOf what
// the layout has put back.
void CMultiVideoUI::resetGrid() {
    for (CVideoUI* tile : m_vecVideoUi) m_pGrid->removeWidget(tile);
    m_pGrid->removeWidget(m_pContent);
    for (QLabel* label : m_placeholders) m_pGrid->removeWidget(label);
}

void CMultiVideoUI::hideUnplaced() {
    for (CVideoUI* tile : m_vecVideoUi)
        if (m_pGrid->indexOf(tile) < 0) tile->hide();
    if (m_pGrid->indexOf(m_pContent) < 0) m_pContent->hide();
    for (QLabel* label : m_placeholders)
        if (m_pGrid->indexOf(label) < 0) label->hide();
}

// Between a hold and its release, relayout calls are merged into one. Holds nest: after two holds
// and three relayout calls, the first release does nothing and the second lays out once.
void CMultiVideoUI::holdRelayout() { ++m_relayoutHolds; }

void CMultiVideoUI::releaseRelayout() {
    // A release without a hold is ignored, which keeps the count from passing below zero.
    if (m_relayoutHolds == 0 || --m_relayoutHolds > 0 || !m_relayoutDue) return;
    m_relayoutDue = false;
    relayout();
}

void CMultiVideoUI::relayout() {
    if (m_relayoutHolds > 0) {
        m_relayoutDue = true;
        return;
    }
    if (m_extraScreen && m_displayMode == 2) {
        if (m_pTiledBtn) m_pTiledBtn->hide();
        return;
    }
    // Deletes tiles, so it runs before the sorting and before the layout takes its list. For the
    // same reason a caller must not use a tile pointer it held before relayout.
    dropDepartedTiles();
    update();
    auto bySequence = [](CVideoUI* a, CVideoUI* b) { return a->videoStateSequence() < b->videoStateSequence(); };
    auto byPriority = [](CVideoUI* a, CVideoUI* b) { return a->sortPriority() < b->sortPriority(); };
    // The minor key is sorted first, and the stable sort by priority keeps that order among
    // equals. Tiles with (priority, sequence) of (2,7), (1,9), (2,4) end as (1,9), (2,4), (2,7).
    std::stable_sort(m_vecVideoUi.begin(), m_vecVideoUi.end(), bySequence);
    std::stable_sort(m_screenVideoUi.begin(), m_screenVideoUi.end(), bySequence);
    std::stable_sort(m_vecVideoUi.begin(), m_vecVideoUi.end(), byPriority);
    std::stable_sort(m_screenVideoUi.begin(), m_screenVideoUi.end(), byPriority);

    resetGrid();
    std::vector<CVideoUI*>& list = currentList();
    switch (m_layoutMode) {
        case 2:
            layoutTiled(list);
            break;
        case 3:
            layoutSingle(list);
            break;
        case 4:
            layoutColumn(list);
            break;
        case 5:
            layoutContent(list);
            break;
        default:
            layoutPresenter(list);
            break;
    }
    hideUnplaced();
    // Computes the geometry now instead of at a later event, so that updateRenderRect sees the new
    // tile rectangles.
    m_pGrid->activate();
    for (CVideoUI* tile : m_vecVideoUi) {
        if (tile->isHidden()) continue;
        tile->update();
        tile->updateRenderRect();
    }
    if (m_pTiledBtn) raiseChild(m_pTiledBtn);

    const int n = static_cast<int>(list.size());
    const int p = m_pageIndex;
    m_pPreBtn->hide();
    m_pNextBtn->hide();
    if ((m_layoutMode == 1 || m_layoutMode == 5) && n > 6) {
        if (p > 1) raiseChild(m_pPreBtn);
        if (p + 5 < n) raiseChild(m_pNextBtn);
    }
    // Mode 5 has no large tile, so its limit is one lower than above: with 7 tiles on page 2, 2 +
    // 5 leaves the next button hidden but 2 + 4 < 7 shows it.
    if (m_layoutMode == 5 && n > 5) {
        if (p > 1) raiseChild(m_pPreBtn);
        if (p + 4 < n) raiseChild(m_pNextBtn);
    }
    m_pUpBtn->hide();
    m_pDownBtn->hide();
    if (m_layoutMode == 4 && n > 4) {
        if (p > 1) raiseChild(m_pUpBtn);
        if (p + 3 < n) raiseChild(m_pDownBtn);
    }
    placeButtons();
    if (m_extraScreen) updateTiledButton();
}

namespace {

// Expects n of at least 1, since an empty list would give -1; the layouts call it only when there
// is a tile.
int clampIndex(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// Moves the tile marked local and keeps the order of the rest: A, B, L, C with position 1 becomes
// A, L, B, C. The position is limited after the erase, so it cannot pass the end. Without a marked
// tile nothing changes.
void moveLocalTo(std::vector<CVideoUI*>& list, size_t position) {
    auto it = std::find_if(list.begin(), list.end(), [](CVideoUI* t) { return t->isLocalVideo(); });
    if (it == list.end()) return;
    CVideoUI* tile = *it;
    list.erase(it);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), tile);
}

}  // namespace

void CMultiVideoUI::layoutPresenter(std::vector<CVideoUI*>& list) {
    const int n = static_cast<int>(list.size());
    if (n < 1) return;
    if (n == 1) {
        list[0]->setBigStyle(true);
        place(list[0], 0, 0);
        return;
    }
    while (n - m_pageIndex < 5 && m_pageIndex != 1) --m_pageIndex;
    // The local tile heads the strip; this reorders the area's own list,
    // also on an extended display.
    if (m_vecVideoUi.size() > 1) moveLocalTo(m_vecVideoUi, 1);
    // Done after the move, which can change which tile is list[0].
    for (CVideoUI* tile : list) tile->setBigStyle(tile == list[0]);
    place(list[0], 0, 0, 3, 10);
    // m is the number of strip tiles plus one, and each spans two of ten columns, centred. 3 tiles
    // on page 1 give m = 3 and columns 3 and 5; 8 tiles on page 3 give m = 6 and list[3] to
    // list[7] in columns 0 to 8.
    const int m = n - m_pageIndex + 1 > 5 ? 6 : n;
    for (int i = 1; i <= m - 1; ++i) place(list[clampIndex(i + m_pageIndex - 1, n)], 4, 2 * i + 4 - m, 1, 2);
}

// Builds a nearly square grid. Tiles are two columns wide so that a short last row can be centred
// in steps of half a tile.
void CMultiVideoUI::layoutTiled(std::vector<CVideoUI*>& list) {
    const int n = static_cast<int>(list.size());
    if (n < 1) return;
    for (CVideoUI* tile : list) tile->setBigStyle(false);
    int c = 1;
    while (c < n / c) ++c;
    int r = n / c;
    int t = n % c;
    // Leftover tiles need one more column or row. 5 tiles start as 2 by 2 with 1 over, so c
    // becomes 3 and the last row gets 5 - 3 = 2, in columns 1 and 3. 7 tiles start as 3 columns
    // and 2 rows, so r becomes 3 and the last row gets 1, in column 2.
    if (t > 0) {
        if (c == r)
            ++c;
        else
            ++r;
        t = n - (r - 1) * c;
    }
    moveLocalTo(list, 0);
    // Counted again because c may have grown; for 5 tiles it is 5 / 3 = 1.
    const int fullRows = n / c;
    int next = 0;
    for (int row = 0; row < fullRows; ++row)
        for (int k = 0; k < c; ++k) place(list[next++], row, 2 * k, 1, 2);
    if (t > 0)
        for (int j = 0; j < t && next < n; ++j) place(list[next++], r - 1, c - t + 2 * j, 1, 2);
}

void CMultiVideoUI::layoutSingle(std::vector<CVideoUI*>& list) {
    const int n = static_cast<int>(list.size());
    for (CVideoUI* tile : list) tile->setBigStyle(false);
    if (n < 1) {
        place(m_placeholders[0], 0, 0);
        return;
    }
    // The sort in relayout decides which tile is shown; hideUnplaced hides the others.
    place(list[0], 0, 0);
}

void CMultiVideoUI::layoutColumn(std::vector<CVideoUI*>& list) {
    const int n = static_cast<int>(list.size());
    for (CVideoUI* tile : list) tile->setBigStyle(false);
    while (n - m_pageIndex < 3 && m_pageIndex != 1) --m_pageIndex;
    // The loop above keeps the page at n - 3 or less, but not under 1: 6 tiles on page 3 show
    // list[2] to list[5]. With fewer than four tiles, placeholders fill the remaining rows.
    for (int row = 0; row < 4; ++row) {
        if (row < n)
            place(list[clampIndex(row + m_pageIndex - 1, n)], row, 0);
        else
            place(m_placeholders[row], row, 0);
    }
}

void CMultiVideoUI::layoutContent(std::vector<CVideoUI*>& list) {
    moveLocalTo(list, 0);
    const int n = static_cast<int>(list.size());
    // With no tile the content is not placed either, so hideUnplaced hides it and paintEvent draws
    // the default background.
    if (n < 1) return;
    for (CVideoUI* tile : list) tile->setBigStyle(false);
    place(m_pContent, 0, 0, 3, 10);
    // The content has the large place, so all tiles belong to the strip; 3 tiles give m = 3 and
    // columns 2, 4 and 6.
    const int m = std::min(n, 5);
    for (int i = 0; i < m; ++i) place(list[clampIndex(i + m_pageIndex - 1, n)], 4, 2 * i + 5 - m, 1, 2);
}

void CMultiVideoUI::updateTiledButton() {
    if (!m_extraScreen || !m_pTiledBtn) return;
    const QString skin = QStringLiteral(
        "QPushButton{background-color:black; image: url(:/new/prefix1/image/skin/%1_Nor.png);}QPushButton:hover{image: "
        "url(:/new/prefix1/image/skin/%1_Hove.png);}QPushButton:pressed{image: "
        "url(:/new/prefix1/image/skin/%1_Push.png);}");
    if (m_layoutMode == 2)
        m_pTiledBtn->setStyleSheet(skin.arg("videoNormal"));
    else if (m_layoutMode == 1)
        m_pTiledBtn->setStyleSheet(skin.arg("videoList"));
    m_pTiledBtn->show();
    // Switching is offered only with more than one tile and more than one chosen user, so two
    // channels of a single user do not bring the button up.
    if (!(m_screenVideoUi.size() > 1 && m_screenUsers.size() > 1 && m_displayMode != 2)) m_pTiledBtn->hide();
}

void CMultiVideoUI::placeButtons() {
    const int W = width();
    const int H = height();
    // 0.875 is the middle of the bottom quarter, where the strip lies: at a height of 800 the 38
    // pixel high button starts at 700 - 19 = 681.
    m_pPreBtn->move(0, static_cast<int>(0.875 * H - 0.5 * m_pPreBtn->height()));
    m_pNextBtn->move(W - m_pNextBtn->width(), static_cast<int>(0.875 * H - 0.5 * m_pNextBtn->height()));
    m_pUpBtn->move(static_cast<int>(0.5 * W - 0.5 * m_pUpBtn->width()), 0);
    m_pDownBtn->move(W - m_pDownBtn->width() - 5, H - m_pDownBtn->height());
    if (m_pTiledBtn) m_pTiledBtn->move(W - m_pTiledBtn->width() - 17, 10);
}

// The buttons are outside the grid, so a resize does not move them by itself.
void CMultiVideoUI::resizeEvent(QResizeEvent* event) {
    IMultiVideoUi::resizeEvent(event);
    placeButtons();
}

// ---- painting ----

void CMultiVideoUI::paintDefaultBackground(QPainter& painter) {
    const QPixmap background(":/new/prefix1/image/skin/VideoDefaultBackground.png");
    if (!background.isNull()) painter.drawPixmap(rect(), background);
    const QPixmap logo(width() < 901 ? ":/new/prefix1/image/skin/VideoDefault.png"
                                     : ":/new/prefix1/image/skin/VideoDefault_Fullscreen.png");
    if (!logo.isNull()) painter.drawPixmap((width() - logo.width()) / 2, (height() - logo.height()) / 2, logo);
}

void CMultiVideoUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor strip(40, 44, 54);
    const int w = width();
    const int h = height();
    // The two heights are rounded down separately, so 1 is added to reach the bottom edge: at a
    // height of 101 they are 75 and 25, one short.
    auto splitFill = [&] {
        painter.fillRect(QRect(0, 0, w, static_cast<int>(h * 0.75)), Qt::black);
        painter.fillRect(QRect(0, static_cast<int>(h * 0.75), w, static_cast<int>(h * 0.25) + 1), strip);
    };
    // Judged by m_screenVideoUi, since m_vecVideoUi can also hold tiles of users not chosen for
    // this display.
    if (m_extraScreen) {
        if (m_screenVideoUi.empty() || m_displayMode == 2)
            paintDefaultBackground(painter);
        else if (m_screenVideoUi.size() == 1 || m_layoutMode == 2)
            painter.fillRect(rect(), Qt::black);
        else
            splitFill();
        return;
    }
    const size_t n = m_vecVideoUi.size();
    switch (m_layoutMode) {
        case 2:
            if (n == 0)
                paintDefaultBackground(painter);
            else
                painter.fillRect(rect(), strip);
            break;
        case 3:
        case 4:
            painter.fillRect(rect(), strip);
            break;
        default:
            // A lone tile fills the area, except in mode 5, where it sits in the strip under the
            // content.
            if (n == 0)
                paintDefaultBackground(painter);
            else if (n == 1 && m_layoutMode != 5)
                painter.fillRect(rect(), Qt::black);
            else
                splitFill();
            break;
    }
}
