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

private:
    QWidget* m_pMeetingUi = nullptr;
    QWidget* m_pR7StartMeetingUi = nullptr;
    QObject* m_pSystemTray = nullptr;
    bool m_quitAfterClose = false;
};
