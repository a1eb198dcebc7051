// WebUrlMeetHost: what the launch-link handler needs of the rest of the
// program. The defaults reach the application object; tests derive their own.
//
// Thread: the UI thread.
#pragma once

#include <QString>

class LoginImpl;

class WebUrlMeetHost {
public:
    virtual ~WebUrlMeetHost() = default;
    virtual bool isLogin();
    virtual bool isInMeeting();
    // The account name that is signed in (the first saved name), or "".
    virtual QString signedInAccount();
    virtual void cancelStartupShow();
    // Signs `account` in once with `password`, kept in memory only: nothing is
    // saved and automatic login is not switched on.
    virtual void signInOnce(const QString& account, const QString& password);
    // Signs the current user out, keeping their own automatic login.
    virtual void logoutKeepAutoLogin();
    // Marks the running meeting as closed on request and closes its window.
    virtual void closeMeetingWindow();
    // Makes the meeting with this login room number the current room.
    virtual void setCurrentRoomByNumber(int roomNum);
    // The tray's "my Bramble devices" request.
    virtual void showMyDevices();
    // The product's web address that follows "://" in links off Windows.
    virtual QString webAddress();

    void setLoginImpl(LoginImpl* login) { m_pLoginImpl = login; }

protected:
    LoginImpl* m_pLoginImpl = nullptr;
};
