/*
 * Covers one screen with a picture of itself and lets the page be drawn on top. showScreen takes
 * the picture once and requests a repaint; every Paint then uses it as the background for
 * PaintPage, so the page's objects are redrawn over an unchanged screenshot.
 */
#include "screenshotview.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

using namespace velmora;

ScreenshotView::ScreenshotView() {
    setWindowState(Qt::WindowFullScreen);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
}

ScreenshotView::~ScreenshotView() = default;

void ScreenshotView::showScreen(int show, int screenIndex) {
    m_shown = show;
    if (!show) {
        // Leaves the full-screen state before hiding.
        showNormal();
        hide();
        return;
    }
    showFullScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // An index outside the list, such as -1, selects the primary screen.
    QScreen* screen =
        (screenIndex >= 0 && screenIndex < screens.size()) ? screens[screenIndex] : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect rect = screen->geometry();
    SetSize(rect.width(), rect.height());
    // Must follow SetSize, which places the window at 0,0; this moves it to the chosen screen, for
    // example to x 1920 on a second one.
    setGeometry(rect);
    // The whole of that screen, as it is now (coordinates relative to it).
    m_screenshot = screen->grabWindow(0, 0, 0, rect.width(), rect.height());
    update();
}

void ScreenshotView::setToolCursor(int toolType) {
    switch (toolType) {
        case WBTool_Pen:
        case WBTool_Marker:
            setCursor(Qt::CrossCursor);
            break;
        case WBTool_Drag:
            setCursor(Qt::ClosedHandCursor);
            break;
        default:
            setCursor(Qt::ArrowCursor);
            break;
    }
    activateWindow();
}

void ScreenshotView::Paint() {
    // A screen that gave no picture is painted white rather than left with
    // whatever the image held.
    PaintPage(m_screenshot.isNull() ? nullptr : &m_screenshot);
    QPixmap* pixmap = m_image ? m_image->GetPixmap() : nullptr;
    if (!pixmap) return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(0, 0, *pixmap);
}
