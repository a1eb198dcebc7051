// VLSystemTray: the notification-area icon with its context menu (start,
// schedule or join a meeting, the user's devices, log in or out, settings,
// support, About, quit). The menu shows the logged-in or logged-out set of
// commands, is swapped for an empty one while message boxes wait, and is
// relabelled on a language switch. Where the desktop has no notification
// area the icon simply stays unseen.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <memory>

#include "shell/ilanguagechangelistener.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class VLSystemTrayPrivate;

class VLSystemTray : public QObject, public ILanguageChangeListener {
    Q_OBJECT
public:
    // The ten commands, also the order of action().
    enum Action {
        MyDevices,
        StartMeeting,
        ScheduleMeeting,
        JoinMeeting,
        Logout,
        SystemSettings,
        OnlineSupport,
        About,
        Quit,
        Login,
        ActionCount
    };

    explicit VLSystemTray(QObject* parent = nullptr);
    ~VLSystemTray() override;

    void init();
    void showIcon();
    void hideIcon();
    // 0 logged in, 3 logged out; other states are only kept.
    void setUiStatus(int status);
    int uiStatus() const;
    // Above 0 the menu is empty, so no command runs behind a waiting box.
    void setMessageBoxCount(int count);
    void showMenu(bool show);

    void onLanguageChanged() override;

    QSystemTrayIcon* trayIcon() const;
    QMenu* normalMenu() const;
    QMenu* emptyMenu() const;
    // Null before init.
    QAction* action(Action which) const;

signals:
    void activedByClick();
    void mineR7();
    void startMeeting();
    void orderMeeting();
    void joinMeeting();
    void logout();
    void welcomeJoinMeeting();
    void login();

public slots:
    void slot_r7DeviceShowed(bool bShow);
    void slot_systemSettingShowed(bool bShow);
    void slot_meetingBegin();
    void slot_meetingEnd();

private:
    std::unique_ptr<VLSystemTrayPrivate> d;
    friend class VLSystemTrayPrivate;
};
