// CMultiVideoUI: the video area of one screen. It owns the tiles of the
// participants' video channels, keeps them in a fixed order (presenter,
// host, local user, then by the order of their video-state changes), lays
// them out in one of five modes with paging, and paints the background where
// no video is shown. The meeting controller creates one main area and one
// per extended display and feeds it through the slots below.
//
// Thread: the UI thread; OnMediaData from any thread (posted on).
#pragma once

#include <QMap>
#include <QVector>
#include <vector>

#include "conference/confobject.h"
#include "conference/confrecords.h"
#include "medley/mediainterfaces.h"
#include "shell/ilanguagechangelistener.h"
#include "video/imultivideoui.h"

class QGridLayout;
class QLabel;
class QPushButton;
class CVideoUI;

class CMultiVideoUI : public IMultiVideoUi, public CConfObject, public ILanguageChangeListener, public IMediaDataSink {
    Q_OBJECT
public:
    explicit CMultiVideoUI(QWidget* parent = nullptr);
    ~CMultiVideoUI() override;

    virtual bool initView() { return true; }
    void onLanguageChanged() override;

    void setExtraScreen(bool extra) { m_extraScreen = extra; }
    bool isExtraScreen() const { return m_extraScreen; }
    void createTiledButton();
    void setLayoutMode(int mode) { m_layoutMode = mode; }
    int layoutMode() const { return m_layoutMode; }
    int pageIndex() const { return m_pageIndex; }
    void relayout();
    // While held, relayout() only notes that a pass is due, and the last
    // release runs that one pass: for a caller whose steps would each lay the
    // area out again (adding a tile, then the slots of its video state).
    void holdRelayout();
    void releaseRelayout();
    void refreshLayout() { relayout(); }
    int tileCount() const { return static_cast<int>(m_vecVideoUi.size()); }

    bool addUserVideo(DWORD userId, BYTE channelId);
    void removeUserVideo(DWORD userId, BYTE channelId);
    bool removeUserVideos(DWORD userId);
    CVideoUI* findVideoUi(DWORD userId, BYTE channelId) override;
    void refreshLocalVideo();
    void recreateLocalVideo();

    void setScreenUsers(const QVector<long>& users);
    void clearScreenUsers();
    QVector<long> screenUsers() const { return m_screenUsers; }
    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }

    // The tiles in display order, and those of this extended display.
    const std::vector<CVideoUI*>& tiles() const { return m_vecVideoUi; }
    const std::vector<CVideoUI*>& screenTiles() const { return m_screenVideoUi; }
    QGridLayout* grid() const { return m_pGrid; }
    QPushButton* previousButton() const { return m_pPreBtn; }
    QPushButton* nextButton() const { return m_pNextBtn; }
    QPushButton* upButton() const { return m_pUpBtn; }
    QPushButton* downButton() const { return m_pDownBtn; }
    QPushButton* tiledButton() const { return m_pTiledBtn; }
    QLabel* placeholderLabel(int index) const { return m_placeholders[index]; }
    QWidget* contentPlaceholder() const { return m_pContent; }

    // Every area alive, for the media data of extended displays.
    static QVector<CMultiVideoUI*> areas();

    // IMultiVideoView
    HWND GetWnd() override;
    int GetViewParam(int) override { return 0; }
    void SetViewParam(int) override {}
    int SetVideoPos(DWORD, int) override { return 1; }
    void SetVideoMode(int) override {}
    BOOL IsShowAllVideoInfo() override { return m_showAllVideoInfo; }
    void SetShowAllVideoInfo(BOOL show) override;
    void SetFullVideo(DWORD) override {}
    void ResetView() override {}
    void SetVideoRelay(DWORD, BYTE) override {}
    void MoveVideo(DWORD, BYTE, int) override {}
    void SetOption1(int) override {}
    void SetOption2(int) override {}
    void SetOption3(int) override {}
    void SetOption4(int) override {}

    // IMediaDataSink: any thread; the data is copied and handled on the UI thread.
    long OnMediaData(BYTE mediaType, BYTE mediaId, BYTE* data, DWORD length, DWORD userId, DWORD userData) override;

public slots:
    void OnUserDataState(DWORD dwStateUserID, BYTE bDataState);
    void OnUserVideoState(DWORD dwStateUserID, BYTE bState, BYTE bID);
    void OnUserVNCState(DWORD dwStateUserID, BYTE bVNCState);
    void OnWndState(RoomWndState& state, VideoItemPosList lsVideoPos, BOOL bValidFullMode);
    void OnUserLeave(DWORD userID);
    void onNormalBtnClicked();
    void onTiledBtnClicked();
    void onPreBtnClicked();
    void onNextBtnClicked();
    void onUpBtnClicked();
    void onDownBtnClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CVideoUI* createVideoUi(DWORD userId, BYTE channelId);
    void removeTile(CVideoUI* tile);
    void dropDepartedTiles();
    void resetGrid();
    void hideUnplaced();
    void updateTiledButton();
    void placeButtons();
    void raiseChild(QWidget* widget);
    void layoutPresenter(std::vector<CVideoUI*>& list);
    void layoutTiled(std::vector<CVideoUI*>& list);
    void layoutSingle(std::vector<CVideoUI*>& list);
    void layoutColumn(std::vector<CVideoUI*>& list);
    void layoutContent(std::vector<CVideoUI*>& list);
    void place(QWidget* widget, int row, int column, int rowSpan = 1, int columnSpan = 1);
    std::vector<CVideoUI*>& currentList() { return m_extraScreen ? m_screenVideoUi : m_vecVideoUi; }
    DWORD localUserId() const;
    void handleMediaData(DWORD userId, const QByteArray& data);
    void paintDefaultBackground(QPainter& painter);

    std::vector<CVideoUI*> m_vecVideoUi;     // owned (Qt children or parentless while unplaced)
    std::vector<CVideoUI*> m_screenVideoUi;  // subset of m_vecVideoUi
    QVector<long> m_screenUsers;
    int m_layoutMode = 1;
    int m_relayoutHolds = 0;
    bool m_relayoutDue = false;
    int m_pageIndex = 1;
    bool m_extraScreen = false;
    int m_displayMode = 0;
    BOOL m_showAllVideoInfo = FALSE;
    QMap<DWORD, bool> m_videoInfoChoices;
    QMap<DWORD, bool> m_audioInfoChoices;
    QGridLayout* m_pGrid = nullptr;
    QLabel* m_placeholders[4] = {};  // owned while parentless
    QWidget* m_pContent = nullptr;   // owned while parentless
    QPushButton* m_pPreBtn = nullptr;
    QPushButton* m_pNextBtn = nullptr;
    QPushButton* m_pUpBtn = nullptr;
    QPushButton* m_pDownBtn = nullptr;
    QPushButton* m_pTiledBtn = nullptr;
};
