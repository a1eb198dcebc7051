// A strip that drags another widget (by default its parent window): while the
// pointer moves only a translucent outline follows it, and the widget jumps
// to the outline's place at release. UI thread.
#pragma once

#include <QWidget>
#include <memory>

class QAbstractButton;
class VlMovablePrivate;

class VlMovable : public QWidget {
    Q_OBJECT

public:
    explicit VlMovable(QWidget* parent = nullptr);
    ~VlMovable() override;

    void setMoveWidget(QWidget* widget);
    // A press on an excluded button starts no drag until the next press on
    // the strip itself.
    void excludeButton(QAbstractButton* button);
    // Excludes every direct child button of the strip's parent.
    void excludeSiblingButtons();
    void setMovable(bool movable);
    // Whether the moved widget gets a 2-pixel outline on each repaint.
    void setShowBorder(bool show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<VlMovablePrivate> d;
};
