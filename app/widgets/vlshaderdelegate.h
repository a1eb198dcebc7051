// The translucent outline window that follows the pointer while a frameless
// window is dragged; the window itself moves once, to moveEndSend's point,
// when the button is released. Fed by VlMovable. UI thread.
#pragma once

#include <QColor>
#include <QPen>
#include <QPoint>
#include <QWidget>
#include <memory>

class VlShaderDelegatePrivate;

class VlShaderDelegate : public QWidget {
    Q_OBJECT

public:
    explicit VlShaderDelegate(QWidget* parent = nullptr);
    ~VlShaderDelegate() override;

    QColor outlineColor() const;
    // The pen of the outline; by default 2 pixels of outlineColor(). The
    // inside always stays clear.
    void setPen(const QPen& pen);
    QPen pen() const;

signals:
    // Once per drag: the new top-left position of the moved window.
    void moveEndSend(QPoint endPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class VlMovable;
    friend class TitleBar;
    void setLastPosition(const QPoint& globalPos);

    std::unique_ptr<VlShaderDelegatePrivate> d;
};
