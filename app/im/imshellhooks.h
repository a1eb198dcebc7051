// What the IM subsystem asks of the rest of the program (meeting state, the
// signed-in user, the account logout, message boxes, the clock), in one place
// so that tests can stand in for the application object.
//
// Thread: the UI thread.
#pragma once

#include <QDateTime>
#include <functional>

#include "widgets/messageboxinfo.h"

struct ImShellHooks {
    std::function<bool()> isLogin;
    std::function<quint64()> userId;      // the signed-in user's id, 0 when none
    std::function<QString()> macAddress;  // the program's one MAC address, sent with the IM login
    std::function<bool()> inMeeting;
    std::function<bool()> creatingMeetingUi;
    std::function<void()> requestMeetingClose;  // close without the leave prompt
    std::function<void(bool keepAutoLogin)> logout;
    // question: two buttons (ok/cancel texts set); else one button.
    std::function<void(const MessageBoxCustomInfo& info, bool question)> showBox;
    // The program's blocking one-button notice; returns once answered.
    std::function<void(const QString& title, const QString& text, const QString& buttonText)> execNotice;
    std::function<void()> closeAllBoxes;
    std::function<QDateTime()> now;

    // The program's hooks; tests replace members and call reset() after.
    static ImShellHooks& instance();
    static void reset();
};
