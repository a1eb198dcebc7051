// The full-screen window of the screen-paint component: a screenshot of one
// screen as the page's background, drawn over with the whiteboard's tools.
//
// Thread: the GUI thread.
#pragma once

#include <QPixmap>

#include "qtwbview.h"

class ScreenshotView : public CQtWBView {
    Q_OBJECT
public:
    ScreenshotView();
    ~ScreenshotView() override;

    // Non-zero: full screen over that screen, grabbed now; 0: hidden.
    void showScreen(int show, int screenIndex);
    void setToolCursor(int toolType);
    void Paint() override;

    int GetShown() const { return m_shown; }
    const QPixmap& GetScreenshot() const { return m_screenshot; }

private:
    int m_shown = 0;
    QPixmap m_screenshot;
};
