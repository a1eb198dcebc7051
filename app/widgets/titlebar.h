// TitleBar: a plain title strip for frameless windows. Pressing on it and
// dragging moves its window: while the mouse moves only the overlay (an 8
// pixel black frame with a clear inside) follows it, and the window jumps to
// the overlay's last place when the button is released. A double click is
// reported as doubleClick(). ContainerTitleBar moves the parent of its
// parent instead.
//
// Thread: the UI thread.
#pragma once

#include <QPoint>
#include <QWidget>

class VlShaderDelegate;

class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent = nullptr);
    ~TitleBar() override;

    void setMovable(bool movable) { m_movable = movable; }
    bool isMovable() const { return m_movable; }
    // The widget a drag moves instead of the parent; null for the parent.
    void setTarget(QWidget* target) { m_target = target; }
    // What a drag moves: the target when set, else the parent.
    virtual QWidget* moveTarget() const;
    VlShaderDelegate* overlay() const { return m_overlay; }

signals:
    void doubleClick();

public slots:
    void moveEndRecv(QPoint endPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_movable = true;
    VlShaderDelegate* m_overlay = nullptr;  // a window of its own, owned here
    QWidget* m_target = nullptr;
};

class ContainerTitleBar : public TitleBar {
    Q_OBJECT
public:
    using TitleBar::TitleBar;
    QWidget* moveTarget() const override;
};
