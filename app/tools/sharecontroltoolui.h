// ShareControlToolUi: the bar above a viewed shared screen: the button that
// asks the sharer for remote control and, once granted, gives it back, the
// zoom menu of the remote picture, and the viewed sharer's name. The request
// and release go to the room as control messages (6700 with 6701 inside);
// the answer comes back to the meeting window, which sets the button's face.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"

class IConfDataContainer;
class IShareUI;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;
class VLPushButton;

class ShareControlToolUi : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    // The zoom of each menu entry, by its data value (the last: fit, 0).
    static constexpr int kZoomEntries = 7;
    static int zoomOfEntry(int data);

    explicit ShareControlToolUi(QWidget* parent = nullptr);
    ~ShareControlToolUi() override;

    void setShareUI(IShareUI* shareUi) { m_shareUi = shareUi; }
    IShareUI* shareUI() const { return m_shareUi; }
    // Where the messages go; unset, the application's container.
    void setDataContainer(IConfDataContainer* container) { m_container = container; }
    // 2 shows the release face, anything else the request face.
    void updateControlBtn(int state);
    // The face shown: 2 release, 0 request.
    int controlBtnState() const { return m_releaseFace ? 2 : 0; }
    // The face of the window's own state (nothing without an IShareUI).
    void refreshControlBtn();
    void clearControlRequest() { m_controlRequested = false; }
    bool controlRequested() const { return m_controlRequested; }
    void setShareTitle(const QString& text);
    QString viewingText() const { return m_viewingText; }
    VLPushButton* controlBtn() const { return m_controlBtn; }
    QPushButton* percentBtn() const { return m_percentBtn; }
    QLabel* titleLabel() const { return m_title; }
    QMenu* zoomMenu() const { return m_zoomMenu.get(); }
    // The menu entry with that data value (0-6).
    QAction* zoomAction(int data) const;

    void onLanguageChanged() override;

public slots:
    // Asks the viewed sharer for control, or gives it back while
    // controlling; a second request before an answer only says to wait.
    void onReleaseCtrlBtnClicked();
    // A zoom entry was chosen: the viewer shows the picture at that scale.
    void onPercentSelected();
    // The local participant's control was granted (not 0) or ended (0).
    void onShareControlStateChange(DWORD dwSrcUserID, BYTE bState);

signals:
    void VNCControlState(DWORD dwSrcUserID, DWORD dwDstUserID, BYTE bState);

private:
    IConfDataContainer* container() const;
    void showFace(bool release);

    IShareUI* m_shareUi = nullptr;
    IConfDataContainer* m_container = nullptr;
    bool m_releaseFace = false;
    bool m_controlRequested = false;
    QString m_viewingText;
    QLabel* m_title = nullptr;
    VLPushButton* m_controlBtn = nullptr;
    QPushButton* m_percentBtn = nullptr;
    std::unique_ptr<QMenu> m_zoomMenu;
    QActionGroup* m_zoomGroup = nullptr;
    QAction* m_zoomActions[kZoomEntries] = {};
};
