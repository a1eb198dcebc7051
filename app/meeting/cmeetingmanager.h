// CMeetingManager: the in-meeting controller. The meeting-window issue brings
// it; until then the meeting driver has none, and callers check for null.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class QWidget;

class CMeetingManager : public QObject {
    Q_OBJECT
public:
    explicit CMeetingManager(QObject* parent = nullptr);
    QWidget* getMeetingUi() const { return m_pMeetingUi; }
    QWidget* getR7StartMeetingUi() const { return m_pR7StartMeetingUi; }
    void setQuitAfterClose(bool quit) { m_quitAfterClose = quit; }
    bool quitAfterClose() const { return m_quitAfterClose; }
    void setSystemTray(QObject* tray) { m_pSystemTray = tray; }
    void setR7StartMeetingUi(QWidget* ui) { m_pR7StartMeetingUi = ui; }
    void setMeetingUi(QWidget* ui) { m_pMeetingUi = ui; }
    // How the current meeting was entered: 0 none, 1 started here, 2 joined.
    int entryMode() const { return m_entryMode; }
    void setEntryMode(int mode) { m_entryMode = mode; }
    // The PC leaves the Bramble device mode: forgets the controlled device
    // and says so; nothing is sent to the device.
    void R7Exit();

signals:
    void sgl_r7Exit();

private:
    QWidget* m_pMeetingUi = nullptr;
    QWidget* m_pR7StartMeetingUi = nullptr;
    QObject* m_pSystemTray = nullptr;
    bool m_quitAfterClose = false;
    int m_entryMode = 0;
};
