// ShareControlToolUi: the bar above a viewed shared screen: the viewed
// sharer's name and the button that asks the sharer for remote control and,
// once granted, releases it. The request and release go to the room as
// control messages (6700 with 6701 inside); the answer comes back to the
// meeting window.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/wintypes.h"

class IConfDataContainer;
class IShareUI;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;
class VLPushButton;

class ShareControlToolUi : public QWidget {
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
    // 2 shows the release button, anything else the request button.
    void updateControlBtn(int state);
    int controlBtnState() const { return m_controlBtnState; }
    void clearControlRequest() { m_requestPending = false; }
    bool requestPending() const { return m_requestPending; }
    void setViewingText(const QString& text);
    QString viewingText() const { return m_viewingText; }
    VLPushButton* controlBtn() const { return m_controlBtn; }
    QPushButton* percentBtn() const { return m_percentBtn; }
    QMenu* zoomMenu() const { return m_zoomMenu.get(); }
    // The menu entry with that data value (0-6).
    QAction* zoomAction(int data) const;

    // Asks the viewed sharer for control, or releases it while controlling;
    // a second request before an answer only says to wait.
    void onControlBtnClicked();

    // A zoom entry was chosen: the viewer shows the picture at that scale.
    void onPercentSelected();
    void onLanguageChanged();

signals:
    void VNCControlState(DWORD dwSrcUserID, DWORD dwDstUserID, BYTE bState);

private:
    IShareUI* m_shareUi = nullptr;
    IConfDataContainer* m_container = nullptr;
    int m_controlBtnState = 0;
    bool m_requestPending = false;
    QString m_viewingText;
    QLabel* m_title = nullptr;
    VLPushButton* m_controlBtn = nullptr;
    QPushButton* m_percentBtn = nullptr;
    std::unique_ptr<QMenu> m_zoomMenu;
    QActionGroup* m_zoomGroup = nullptr;
    QAction* m_zoomActions[kZoomEntries] = {};
};
