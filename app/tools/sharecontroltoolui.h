// ShareControlToolUi: the bar above a viewed shared screen: the viewed
// sharer's name and the button that asks the sharer for remote control and,
// once granted, releases it. The request and release go to the room as
// control messages (6700 with 6701 inside); the answer comes back to the
// meeting window.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "platform/wintypes.h"

class IConfDataContainer;
class IShareUI;
class QLabel;
class VLPushButton;

class ShareControlToolUi : public QWidget {
    Q_OBJECT
public:
    explicit ShareControlToolUi(QWidget* parent = nullptr);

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

    // Asks the viewed sharer for control, or releases it while controlling;
    // a second request before an answer only says to wait.
    void onControlBtnClicked();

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
};
