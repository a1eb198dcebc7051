// The top's side of the service table as the entry tests see it: counts the
// home window's closes while installed, and takes the table out again.
#pragma once

#include "shell/appservices.h"

class HomeWindowCloses {
public:
    HomeWindowCloses() {
        s_count = 0;
        static AppServiceTable services{};
        services.closeMainWindow = [] { ++s_count; };
        AppServices::install(&services);
    }
    ~HomeWindowCloses() { AppServices::install(nullptr); }
    HomeWindowCloses(const HomeWindowCloses&) = delete;
    HomeWindowCloses& operator=(const HomeWindowCloses&) = delete;

    int count() const { return s_count; }

private:
    static inline int s_count = 0;
};
