// The title bar of the frameless widget windows: a VlMovable that makes its
// parent window frameless and holds the logo, the title and the window
// buttons, whose click handlers the window can replace. The style sheet
// selects on the class and object names ("minBtn", "container" ...) and on
// each button's qssState. UI thread.
#pragma once

#include <functional>
#include <memory>

#include "widgets/vlmovable.h"

class VLLabel;
class VLPushButton;
class VlTitleBarPrivate;

class VlTitleBar : public VlMovable {
    Q_OBJECT

public:
    // Bits of setVisibleItems.
    enum Item {
        Logo = 1 << 0,
        Title = 1 << 1,
        Minimize = 1 << 2,
        Maximize = 1 << 3,
        Exit = 1 << 4,
        LogoLabel = 1 << 5,
        Back1 = 1 << 6,
        Back2 = 1 << 7,
        Back3 = 1 << 8,
    };

    // Subclasses pass buildNow false and call initUi themselves, so that
    // their hasExitSpacing answers.
    explicit VlTitleBar(QWidget* parent = nullptr, bool buildNow = true);
    ~VlTitleBar() override;

    virtual void initUi();
    // Whether 10 pixels stand between the restore and exit buttons.
    virtual bool hasExitSpacing();

    // Shows the items whose bit is set and hides the others; restore and
    // logoBack1 are not in the mask.
    void setVisibleItems(int mask);

    VLPushButton* minButton() const;
    VLPushButton* maxButton() const;
    VLPushButton* restoreButton() const;
    VLPushButton* exitButton() const;
    VLPushButton* back1Button() const;
    VLPushButton* back2Button() const;
    VLPushButton* back3Button() const;
    VLPushButton* logoBack1Button() const;
    VLLabel* logoLabel() const;
    VLLabel* titleLabel() const;

    // An empty function clears a handler; a click then does nothing.
    void setMinHandler(std::function<void()> handler);
    void setMaxHandler(std::function<void()> handler);
    void setRestoreHandler(std::function<void()> handler);
    void setExitHandler(std::function<bool()> handler);
    void setBack1Handler(std::function<void()> handler);
    void setBack2Handler(std::function<void()> handler);
    void setBack3Handler(std::function<void()> handler);
    void setLogoBack1Handler(std::function<void()> handler);
    // Every handler but logoBack1's.
    void clearHandlers();

    // The settings key under which this bar's window keeps its geometry
    // while maximised: one per window, by object name (class name without).
    QString geometryKey() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class VlTitleBarPrivate;
    std::unique_ptr<VlTitleBarPrivate> d;
};
