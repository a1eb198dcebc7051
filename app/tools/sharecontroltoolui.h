// ShareControlToolUi: the bar above a viewed shared screen. This build keeps
// the state the meeting window sets; the request button comes with remote
// control.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

#include "platform/wintypes.h"

class IShareUI;

class ShareControlToolUi : public QWidget {
    Q_OBJECT
public:
    explicit ShareControlToolUi(QWidget* parent = nullptr);

    void setShareUI(IShareUI* shareUi) { m_shareUi = shareUi; }
    IShareUI* shareUI() const { return m_shareUi; }
    // 2 shows the release button, anything else the request button.
    void updateControlBtn(int state) { m_controlBtnState = state; }
    int controlBtnState() const { return m_controlBtnState; }
    void clearControlRequest() { m_requestPending = false; }
    bool requestPending() const { return m_requestPending; }
    void setViewingText(const QString& text) { m_viewingText = text; }

signals:
    void VNCControlState(DWORD dwSrcUserID, DWORD dwDstUserID, BYTE bState);

private:
    IShareUI* m_shareUi = nullptr;
    int m_controlBtnState = 0;
    bool m_requestPending = false;
    QString m_viewingText;
};
