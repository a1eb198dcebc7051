// SystemImpl: the user-level commands shared by the home window, its menus
// and the tray menu (start, schedule and join a meeting, add a contact, open
// the device, settings, support and About windows, log out), and taking the
// QML windows off the screen for a moment and back.
//
// Thread: the UI thread.
#pragma once

#include <QMap>
#include <QObject>
#include <QVariant>
#include <memory>

class SystemImpl : public QObject {
    Q_OBJECT
public:
    // Numbers of the windows in the record of hidden windows.
    enum HiddenWindow {
        HiddenAbout = 0,
        HiddenAddContacts = 1,
        HiddenHistoricalMeetingInfo = 2,
        HiddenScheduleMeetingDetail = 3,
        HiddenContactsDetail = 4,
        HiddenSupportPage = 5,
        HiddenScheduleMeeting = 7,
        HiddenMainWindow = 8,
        HiddenLocalCalendar = 9,
        HiddenOutlookCalendar = 10,
        HiddenGoogleCalendar = 11,
    };

    explicit SystemImpl(QObject* parent = nullptr);
    ~SystemImpl() override;

    void startMeeting();
    void scheduleMeeting();
    void joinMeeting();
    void addContacts();
    void showBrambleDevices();
    void showSystemSetting();
    void showOnlineSupport();
    void showAbout();
    void logout();

    void hideQuickWindows();
    void restoreQuickWindows();
    // The same, for a screen capture that must not show them.
    void hideOpenWindows() { hideQuickWindows(); }
    void restoreOpenWindows() { restoreQuickWindows(); }
    // The windows taken off the screen, by number, with what reopens them.
    QMap<int, QVariant> hiddenWindows() const;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};
