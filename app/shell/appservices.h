// AppServices: what any subsystem asks of the signed-in account and the
// per-user folder. What a subsystem asks of the sides above it goes through
// the named interfaces the top implements: coreservices.h (the core's
// objects), meetingside.h, topside.h, homeactions.h, homeside.h,
// settingsside.h and signinside.h.
#pragma once

#include <QString>

class AppServices {
public:
    // Whether a user is signed in (the signed-in account's record).
    static bool isLogin();
    // The per-user data folder: "Velmora" in the documents folder, else the
    // application data location; native separators, made when missing.
    static QString dataDirectory();
};
