// The widget a remote shared screen is drawn in. The screen viewer draws
// into its native window from a thread and X connection of its own; Qt
// paints nothing there, so its repaints of the window (a video tile under
// the page, a resize) never cover the picture. While this client controls
// the viewed screen, the canvas's pointer, wheel and key events go to the
// handler (remote control) instead of the window.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "medley/remoteinput.h"

class ShareCanvas : public QWidget {
public:
    // One event: the pointer in the canvas's device pixels (w x h its size
    // in them) or a key as an X keysym.
    struct Input {
        medley::InputType type = medley::InputType::Move;
        int button = 0;
        int x = 0, y = 0, w = 0, h = 0;
        uint32_t keysym = 0;
    };
    // True when the event went to the shared screen; false leaves it to the
    // window (this client does not control).
    using InputHandler = std::function<bool(const Input&)>;

    explicit ShareCanvas(QWidget* parent = nullptr);
    QPaintEngine* paintEngine() const override { return nullptr; }
    void setInputHandler(InputHandler handler) { m_handler = std::move(handler); }
    // The X keysym of a key event: the platform's own, else from the text
    // or the key (the offscreen platform gives none).
    static uint32_t keysymOf(const class QKeyEvent* event);

protected:
    void paintEvent(QPaintEvent*) override {}
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool pointer(medley::InputType type, int button, const QPoint& at);
    InputHandler m_handler;
};
