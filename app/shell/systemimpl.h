// SystemImpl: the user-level commands shared by the home window, its menus
// and the tray menu. Only the commands the tray uses are here so far.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class SystemImpl : public QObject {
    Q_OBJECT
public:
    explicit SystemImpl(QObject* parent = nullptr);
    ~SystemImpl() override;

    void startMeeting();
    void scheduleMeeting();
    void joinMeeting();
    void showBrambleDevices();
    void showSystemSetting();
    void showOnlineSupport();
    void showAbout();
    void logout();
};
