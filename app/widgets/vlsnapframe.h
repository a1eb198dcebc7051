// The frame shown over one whole screen while a region of it is shared: four
// broad translucent sides and eight handles. Dragging a handle resizes the
// region, dragging a side moves it; at release the region is pulled back
// inside the screen, kept at least 96 x 96, and handed to the owner. A
// top-level window; UI thread.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "platform/wintypes.h"

class VLSnapframePrivate;

class VLSnapframe : public QWidget {
    Q_OBJECT

public:
    using PosChangedHandler = std::function<void(const RECT&)>;

    explicit VLSnapframe(QWidget* parent = nullptr);
    ~VLSnapframe() override;

    void setPosChangedHandler(PosChangedHandler handler);
    // Left, top, one past right, one past bottom, in desktop coordinates.
    RECT rect() const;
    int screenIndex() const;
    // Covers that screen and resets the region to all of it, then reports the
    // region. An index of no screen (one unplugged since) means the primary.
    void setScreenIndex(int screen);
    bool hideFrame();
    void showFrame();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect screenGeometry() const;
    QPoint screenPos(const QMouseEvent* event) const;

    std::unique_ptr<VLSnapframePrivate> m_d;
};
