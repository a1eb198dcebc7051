// StatusChange: a request for another top-level window, carried by
// VLSignaler::sig_ui_statusChange and acted on by the application object only.
#pragma once

#include <QMetaType>
#include <QString>

enum UIStatus : int {
    UiNormal = 0,
    UiMeetingList = 1,
    UiLinkmanList = 2,
    UiWelcome = 3,
    UiMeeting = 4,
    UiJoinMeeting = 5,
    UiWelcomeJoin = 6,
    UiThirdLogin = 7,
};

struct StatusChange {
    StatusChange() = default;
    explicit StatusChange(int status) : status(status) {}
    StatusChange(int status, bool autoLogin, bool keepOpenOnClose)
        : autoLogin(autoLogin), keepOpenOnClose(keepOpenOnClose), status(status) {}

    bool autoLogin = false;
    bool keepOpenOnClose = false;
    int status = 8;
    int subStatus = 8;
    bool googleLogin = false;
    bool facebookLogin = false;
    QString joinText1;
    QString joinText2;
};

Q_DECLARE_METATYPE(UIStatus)
Q_DECLARE_METATYPE(StatusChange)
