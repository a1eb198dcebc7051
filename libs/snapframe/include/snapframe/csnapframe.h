// CSnapframe: a translucent frame (opacity 150/255, colour 0,174,255) around
// a rectangle of the screen, the area being shared. The window is the inner
// rectangle grown by 5 px on every side; its mask leaves only the 5 px band
// visible, so the area inside stays uncovered and clickable. While editing is
// allowed, eight 5 x 5 handles (clockwise from the top-left corner) resize
// the frame, dragging the band moves it, and the host is told the new inner
// rectangle on release. A resize keeps the window at least 96 x 96 and the
// cursor within the primary screen and 15 px short of the opposite edges.
//
// Thread: the GUI thread. Not copyable: each frame owns its window.
#pragma once

#include <QPoint>
#include <QRect>
#include <memory>

#include "platform/wintypes.h"
#include "snapframe/isnapframechangeposnotify.h"

class QWidget;
class QMouseEvent;
class QPaintEvent;
class SnapframeWindow;

class CSnapframe {
public:
    static constexpr int kBand = 5;
    static constexpr int kHandle = 5;
    static constexpr int kHitMargin = 3;
    static constexpr int kMinSize = 96;
    static constexpr int kConfine = 15;
    static constexpr int kOpacity = 150;

    CSnapframe(int left, int top, int right, int bottom);
    virtual ~CSnapframe();
    CSnapframe(const CSnapframe&) = delete;
    CSnapframe& operator=(const CSnapframe&) = delete;

    void Show();
    void Hide();
    // Places the window around the inner rectangle; 0, changing nothing,
    // when it is narrower or lower than 5 px.
    int ModifyPosition(int left, int top, int right, int bottom);
    // The inner rectangle, screen coordinates (right and bottom exclusive).
    void GetPosition(int& left, int& top, int& right, int& bottom) const;
    // Editing on (handles drawn, mouse handled) or off.
    void CanModify(int flag);
    void ArrangeHits();
    void ChangeRegion();
    // The first handle whose square grown by 3 px holds the point (window
    // coordinates); -1 for none.
    int HitTest(const QPoint& point) const;
    // (0, 0, primary screen width, primary screen height).
    RECT GetScreenRect() const;
    void RegisterNotify(void* window, unsigned int message);
    void SetChangePosNotify(ISnapframeChangePosNotify* notify);

    // The frame's window, and the top-left corner of a handle (window
    // coordinates).
    QWidget* window() const;
    QPoint handle(int index) const { return m_handles[index]; }
    bool modifiable() const { return m_modifiable != 0; }

private:
    friend class SnapframeWindow;
    void paint(QPaintEvent* event);
    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    // The rectangle the cursor is kept in while handle `index` is dragged.
    QRect confinement(int index) const;

    std::unique_ptr<SnapframeWindow> m_window;
    int m_modifiable = 0;
    QPoint m_handles[8];
    void* m_notifyWindow = nullptr;
    unsigned int m_notifyMessage = 0;
    ISnapframeChangePosNotify* m_changeNotify = nullptr;
    // The drag in progress: a handle's index, or the band (-1 with m_moving).
    int m_dragHandle = -1;
    bool m_dragging = false;
    bool m_moving = false;
    QPoint m_pressGlobal;
    QPoint m_pressWindowPos;
};
