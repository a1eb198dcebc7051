/*
 * Builds a row of labels and buttons and sends each button click to a handler kept in
 * VlTitleBarPrivate. The click code reads the handler when the click comes, so a handler can be
 * replaced or emptied at any moment after initUi. The default maximise and restore handlers work
 * as a pair: the first saves the window's geometry in the user settings under geometryKey, the
 * second reads it back, and both swap the two buttons. Buttons and labels are null until initUi
 * has run.
 */
#include "widgets/vltitlebar.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSettings>

#include "shell/logcategories.h"
#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"

namespace {
const char kGeometryKey[] = "qr_titlebar_layout_geometry";
}  // namespace

class VlTitleBarPrivate {
public:
    // The settings store is named explicitly, so it does not depend on the names set on the
    // application object.
    explicit VlTitleBarPrivate(VlTitleBar* owner)
        : owner(owner),
          settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                   QStringLiteral("VelmoraDesktop")) {}

    VLPushButton* makeButton(const char* name);
    void resetHover();
    void highlight(int state, const char* log);
    QWidget* parentWindow() const;
    void maximize();
    void restore();

    // Back pointer: the owner holds this object through a unique_ptr and so outlives it.
    VlTitleBar* owner;
    // Set as the last step of initUi; it makes a second initUi do nothing and keeps
    // setVisibleItems and the hover code away from null buttons.
    bool built = false;
    // Children of the bar (its container once built).
    VLPushButton* minBtn = nullptr;
    // maximize() and restore() show one of restoreBtn and maxBtn and hide the other.
    VLPushButton* restoreBtn = nullptr;
    VLPushButton* maxBtn = nullptr;
    VLPushButton* exitBtn = nullptr;
    VLPushButton* back1Btn = nullptr;
    VLPushButton* back2Btn = nullptr;
    VLPushButton* back3Btn = nullptr;
    VLPushButton* logoBack1Btn = nullptr;
    VLPushButton* leftSpacer = nullptr;
    VLPushButton* rightSpacer = nullptr;
    std::function<void()> minHandler;
    std::function<void()> maxHandler;
    std::function<void()> restoreHandler;
    std::function<bool()> exitHandler;
    std::function<void()> back1Handler;
    std::function<void()> back2Handler;
    std::function<void()> back3Handler;
    std::function<void()> logoBack1Handler;
    VLLabel* logo = nullptr;
    VLLabel* logoLabel = nullptr;
    VLLabel* title = nullptr;
    QSettings settings;
};

VLPushButton* VlTitleBarPrivate::makeButton(const char* name) {
    auto* button = new VLPushButton(owner);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The top-level window above the bar's parent, or null for a bar without parent, which callers
// must check.
QWidget* VlTitleBarPrivate::parentWindow() const {
    QWidget* parent = owner->parentWidget();
    return parent ? parent->window() : nullptr;
}

// Sets the state on all the window buttons together, whichever one the mouse is over. Explicitly
// hidden buttons are skipped and keep the state they had.
void VlTitleBarPrivate::highlight(int state, const char* log) {
    qCDebug(lcWidgets) << log;
    for (VLPushButton* button : {minBtn, maxBtn, restoreBtn, exitBtn}) {
        if (button && !button->isHidden()) button->setQssState(state, true);
    }
}

void VlTitleBarPrivate::resetHover() { highlight(0, "btn focus out"); }

void VlTitleBarPrivate::maximize() {
    QWidget* w = parentWindow();
    if (!w) return;
    // Needs both buttons, so it may only run after initUi, which is also what installs it as a
    // handler.
    maxBtn->hide();
    restoreBtn->show();
    // Saved before the window is resized; afterwards geometry() would return the full-screen
    // rectangle and restore() would have nothing to go back to.
    settings.setValue(owner->geometryKey(), w->geometry());
    // The screen the window is on, not the primary one.
    QScreen* screen = w->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    // The window is only resized to the screen's available area. Its window state does not become
    // maximised, so isMaximized() does not tell whether this ran.
    if (screen) w->setGeometry(screen->availableGeometry());
    owner->setMovable(false);
}

void VlTitleBarPrivate::restore() {
    QWidget* w = parentWindow();
    if (!w) return;
    restoreBtn->hide();
    maxBtn->show();
    const QVariant stored = settings.value(owner->geometryKey());
    // A missing entry or one of another type becomes an empty QRect, which isValid() rejects. A
    // stored 800 x 600 rectangle is applied, while one wider or higher than Qt's widget limit is
    // ignored.
    const QRect rect = stored.userType() == QMetaType::QRect ? stored.toRect() : QRect();
    // Nothing (usable) stored: the window keeps its geometry.
    if (rect.isValid() && rect.width() <= QWIDGETSIZE_MAX && rect.height() <= QWIDGETSIZE_MAX) w->setGeometry(rect);
    // Undoes the setMovable(false) of maximize(), even when no stored geometry was applied.
    owner->setMovable(true);
}

VlTitleBar::VlTitleBar(QWidget* parent, bool buildNow)
    : VlMovable(parent), d(std::make_unique<VlTitleBarPrivate>(this)) {
    // Replaces all of the parent's window flags, not just the frame. Qt hides a window whose flags
    // change, so the parent has to be shown after the bar is created.
    if (parent) parent->setWindowFlags(Qt::FramelessWindowHint);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    // A virtual call in a constructor stops at this class, so overrides in a subclass would not be
    // reached from here.
    if (buildNow) initUi();
}

// Defined here because the unique_ptr needs the complete private class to delete it.
VlTitleBar::~VlTitleBar() = default;

// Asked once, while initUi builds the layout; a different answer later changes nothing.
bool VlTitleBar::hasExitSpacing() { return false; }

void VlTitleBar::initUi() {
    if (d->built) return;
    const auto windowButton = [this](const char* name, auto click) {
        VLPushButton* button = d->makeButton(name);
        button->setStyleSheet(button->styleSheet() + QStringLiteral(";border:none;"));
        connect(button, &VLPushButton::clicked, this, [this, click] {
            // Must come before the handler. maximize() hides maxBtn, and highlight() skips hidden
            // buttons, so a later reset would leave it highlighted when it comes back. It also
            // means that the bar is not touched after a handler that closes the window.
            d->resetHover();
            click();
        });
        return button;
    };
    d->minBtn = windowButton("minBtn", [this] {
        if (d->minHandler) d->minHandler();
    });
    d->maxBtn = windowButton("maxBtn", [this] {
        if (d->maxHandler) d->maxHandler();
    });
    d->restoreBtn = windowButton("restoreBtn", [this] {
        if (d->restoreHandler) d->restoreHandler();
    });
    d->exitBtn = windowButton("exitBtn", [this] {
        if (d->exitHandler) d->exitHandler();
    });
    // The defaults overwrite any minimise, maximise, restore or exit handler set before initUi.
    // The back handlers have no default, so theirs survive.
    d->minHandler = [this] {
        if (QWidget* w = d->parentWindow()) w->showMinimized();
    };
    d->maxHandler = [this] { d->maximize(); };
    d->restoreHandler = [this] { d->restore(); };
    d->exitHandler = [this] {
        QWidget* w = d->parentWindow();
        // False without a window or when the window refuses to close. The button click ignores the
        // result.
        return w ? w->close() : false;
    };

    // Takes a pointer to the handler member rather than the handler itself, so that a click finds
    // whatever function is stored by then.
    const auto plainButton = [this](const char* name, std::function<void()> VlTitleBarPrivate::*handler) {
        VLPushButton* button = d->makeButton(name);
        connect(button, &VLPushButton::clicked, this, [this, handler] {
            if (d.get()->*handler) (d.get()->*handler)();
        });
        return button;
    };
    d->back1Btn = plainButton("back1Btn", &VlTitleBarPrivate::back1Handler);
    d->back2Btn = plainButton("back2Btn", &VlTitleBarPrivate::back2Handler);
    d->back3Btn = plainButton("back3Btn", &VlTitleBarPrivate::back3Handler);
    d->logoBack1Btn = plainButton("logoBack1Btn", &VlTitleBarPrivate::logoBack1Handler);

    for (VLPushButton* button :
         {d->minBtn, d->maxBtn, d->restoreBtn, d->exitBtn, d->back1Btn, d->back2Btn, d->back3Btn, d->logoBack1Btn}) {
        button->setQssState(0, true);
        button->setFixedSize(30, 30);
        // All eight buttons are watched, but eventFilter reacts only to the four window buttons.
        button->installEventFilter(this);
    }

    // Empty buttons of fixed width that keep 15 pixels free at each end of the row.
    d->leftSpacer = new VLPushButton(this);
    d->leftSpacer->setFixedSize(15, 1);
    d->rightSpacer = new VLPushButton(this);
    d->rightSpacer->setFixedSize(15, 1);
    // Hidden until asked for: setVisibleItems can show the maximise and the three back buttons,
    // while restore and logoBack1 need other code to show them.
    for (VLPushButton* button : {d->back1Btn, d->back2Btn, d->back3Btn, d->logoBack1Btn, d->maxBtn, d->restoreBtn}) {
        button->hide();
    }
    for (VLPushButton* button :
         {d->minBtn, d->maxBtn, d->restoreBtn, d->exitBtn, d->back1Btn, d->back2Btn, d->back3Btn, d->logoBack1Btn}) {
        excludeButton(button);
    }

    d->logo = new VLLabel(this);
    d->logo->setObjectName(QStringLiteral("logo"));
    d->logo->setFixedSize(35, 35);
    d->title = new VLLabel(this);
    d->title->setObjectName(QStringLiteral("title"));
    d->logoLabel = new VLLabel(this);
    d->logoLabel->setObjectName(QStringLiteral("logoLabel"));
    d->logoLabel->hide();

    auto* inner = new QHBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(d->leftSpacer);
    inner->addWidget(d->logoBack1Btn);
    inner->addWidget(d->logo);
    inner->addWidget(d->logoLabel);
    // A fixed gap that stays even when the logo is hidden.
    inner->addSpacing(10);
    inner->addWidget(d->title);
    inner->addWidget(d->back1Btn);
    inner->addWidget(d->back2Btn);
    inner->addWidget(d->back3Btn);
    // Takes up the spare width and so pushes the window buttons to the right edge.
    inner->addStretch(1);
    inner->addWidget(d->minBtn);
    inner->addWidget(d->maxBtn);
    inner->addWidget(d->restoreBtn);
    if (hasExitSpacing()) inner->addSpacing(10);
    inner->addWidget(d->exitBtn);
    inner->addWidget(d->rightSpacer);

    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));
    // Setting the layout makes the container the parent of the widgets in it, which were created
    // as children of the bar.
    container->setLayout(inner);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(container);
    d->built = true;
}

// A call before initUi is dropped, not remembered. A mask of 5 (Logo and Minimize) shows those two
// and hides the other seven items.
void VlTitleBar::setVisibleItems(int mask) {
    if (!d->built) return;
    const std::pair<int, QWidget*> items[] = {
        {Logo, d->logo},       {Title, d->title},    {Minimize, d->minBtn},
        {Maximize, d->maxBtn}, {Exit, d->exitBtn},   {LogoLabel, d->logoLabel},
        {Back1, d->back1Btn},  {Back2, d->back2Btn}, {Back3, d->back3Btn},
    };
    for (const auto& item : items) item.second->setVisible((mask & item.first) != 0);
}

VLPushButton* VlTitleBar::minButton() const { return d->minBtn; }
VLPushButton* VlTitleBar::maxButton() const { return d->maxBtn; }
VLPushButton* VlTitleBar::restoreButton() const { return d->restoreBtn; }
VLPushButton* VlTitleBar::exitButton() const { return d->exitBtn; }
VLPushButton* VlTitleBar::back1Button() const { return d->back1Btn; }
VLPushButton* VlTitleBar::back2Button() const { return d->back2Btn; }
VLPushButton* VlTitleBar::back3Button() const { return d->back3Btn; }
VLPushButton* VlTitleBar::logoBack1Button() const { return d->logoBack1Btn; }
VLLabel* VlTitleBar::logoLabel() const { return d->logoLabel; }
VLLabel* VlTitleBar::titleLabel() const { return d->title; }

// Replacing the maximise or restore handler also drops the default's button swap and geometry
// handling, which the new function must then do if it is wanted.
void VlTitleBar::setMinHandler(std::function<void()> handler) { d->minHandler = std::move(handler); }
void VlTitleBar::setMaxHandler(std::function<void()> handler) { d->maxHandler = std::move(handler); }
void VlTitleBar::setRestoreHandler(std::function<void()> handler) { d->restoreHandler = std::move(handler); }
void VlTitleBar::setExitHandler(std::function<bool()> handler) { d->exitHandler = std::move(handler); }
void VlTitleBar::setBack1Handler(std::function<void()> handler) { d->back1Handler = std::move(handler); }
void VlTitleBar::setBack2Handler(std::function<void()> handler) { d->back2Handler = std::move(handler); }
void VlTitleBar::setBack3Handler(std::function<void()> handler) { d->back3Handler = std::move(handler); }
void VlTitleBar::setLogoBack1Handler(std::function<void()> handler) { d->logoBack1Handler = std::move(handler); }

void VlTitleBar::clearHandlers() {
    d->minHandler = nullptr;
    d->maxHandler = nullptr;
    d->restoreHandler = nullptr;
    d->exitHandler = nullptr;
    d->back1Handler = nullptr;
    d->back2Handler = nullptr;
    d->back3Handler = nullptr;
}

// A window named "main" gives "qr_titlebar_layout_geometry/main". Unnamed windows of one class
// share an entry, and without a window the part after the slash is empty.
QString VlTitleBar::geometryKey() const {
    QWidget* w = d->parentWindow();
    QString name = w ? w->objectName() : QString();
    if (name.isEmpty() && w) name = QString::fromLatin1(w->metaObject()->className());
    return QStringLiteral("%1/%2").arg(QLatin1String(kGeometryKey), name);
}

bool VlTitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (d->built &&
        (watched == d->minBtn || watched == d->maxBtn || watched == d->restoreBtn || watched == d->exitBtn)) {
        if (event->type() == QEvent::Enter) {
            d->highlight(1, "btn focus");
        } else if (event->type() == QEvent::Leave) {
            d->highlight(0, "btn focus out");
        }
    }
    return VlMovable::eventFilter(watched, event);
}

// The bar paints nothing of its own; its children draw themselves.
void VlTitleBar::paintEvent(QPaintEvent*) {}

void VlTitleBar::mouseDoubleClickEvent(QMouseEvent* event) { VlMovable::mouseDoubleClickEvent(event); }
