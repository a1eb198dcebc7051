// The top's side as the entry tests see it: counts the home window's closes
// while installed, and takes itself out again.
#pragma once

#include "../support/topsidestub.h"

class HomeWindowCloses : private TopSideStub {
public:
    HomeWindowCloses() { TopSide::install(this); }
    ~HomeWindowCloses() { TopSide::install(nullptr); }
    HomeWindowCloses(const HomeWindowCloses&) = delete;
    HomeWindowCloses& operator=(const HomeWindowCloses&) = delete;

    int count() const { return m_count; }

private:
    void closeMainWindow() override { ++m_count; }
    int m_count = 0;
};
