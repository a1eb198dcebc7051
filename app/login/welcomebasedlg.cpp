/*
 * Builds the frame shared by the welcome windows and routes its input to virtual methods. The back
 * button ends in goBack, Enter and Return in defaultAction, and the exit button in the stored
 * close handler, so a derived window changes behaviour by overriding or by setting that handler.
 * The widgets are children of the dialog and are laid out at fixed positions, without a layout.
 */
#include "login/welcomebasedlg.h"

#include <QKeyEvent>
#include <QStackedWidget>

#include "shell/cvllanguagemanager.h"
#include "widgets/vllabel.h"
#include "widgets/vlmovable.h"
#include "widgets/vlpushbutton.h"
#include "widgets/welcometitlebar.h"

class WelcomeBaseDlgPrivate {
public:
    // Starts as a function that does nothing, so the exit button works before a handler is set.
    std::function<void()> closeHandler = [] {};
    VlMovable* dragArea = nullptr;
    QStackedWidget* stack = nullptr;
    WelcomeTitlebar* titleBar = nullptr;
};

WelcomeBaseDlg::WelcomeBaseDlg(QWidget* parent) : QDialog(parent), d(std::make_unique<WelcomeBaseDlgPrivate>()) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("WelcomeBaseDlg"));
    resize(462, 282);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(QString());

    // The sizes depend on each other: a border of 1 pixel, the title bar of 30 and the drag area
    // of 250 plus another border give the height of 282, and 1 + 460 + 1 gives the width of 462.
    // Change them together.
    d->dragArea = new VlMovable(this);
    d->dragArea->setObjectName(QStringLiteral("contianer"));
    d->dragArea->setGeometry(1, 31, 460, 250);
    d->dragArea->setMinimumSize(460, 250);
    d->dragArea->setMaximumSize(460, 250);
    d->stack = new QStackedWidget(d->dragArea);
    d->stack->setObjectName(QStringLiteral("stackedWidget"));
    // The stack is larger than the drag area, which clips it: the right 60 and the bottom 20
    // pixels of a page do not show.
    d->stack->setGeometry(0, 0, 520, 270);
    d->titleBar = new WelcomeTitlebar(this);
    d->titleBar->setObjectName(QStringLiteral("titleBar"));
    d->titleBar->setGeometry(1, 1, 460, 30);
    d->titleBar->setMinimumSize(0, 30);
    d->titleBar->setMaximumSize(16777215, 30);

    WelcomeTitlebar* bar = d->titleBar;
    bar->excludeSiblingButtons();
    bar->clearHandlers();
    // Title, minimise and exit.
    bar->setVisibleItems(0x216);
    bar->titleLabel()->setObjectName(QStringLiteral("welcome_title"));
    bar->titleLabel()->setStyleSheet(QStringLiteral("font-size:14px;color: #666666;background-color: transparent;"));
    bar->minButton()->setFixedSize(14, 14);
    bar->minButton()->setObjectName(QStringLiteral("min_btn"));
    bar->exitButton()->setFixedSize(14, 14);
    bar->exitButton()->setObjectName(QStringLiteral("exit_btn"));
    bar->setLogoBack1Handler([this] { goBack(); });
    bar->logoBack1Button()->setFixedSize(18, 14);
    bar->logoBack1Button()->setObjectName(QStringLiteral("back_btn"));

    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Qt::BypassWindowManagerHint is left out: on X11 it stops keyboard input.
    setWindowFlags(Qt::FramelessWindowHint);
    bar->setMinHandler([this] { showMinimized(); });
    bar->setExitHandler([this] {
        // A copy: the handler may replace itself.
        const std::function<void()> handler = d->closeHandler;
        if (handler) handler();
        return true;
    });
    CVLLanguageManager::getInstance()->addListener(this);
}

// The constructor registered this object as a listener; without the removal the manager would keep
// a pointer to a destroyed window.
WelcomeBaseDlg::~WelcomeBaseDlg() { CVLLanguageManager::getInstance()->removeListener(this); }

void WelcomeBaseDlg::rejectAndClose() {
    prepareClose();
    close();
}

// isActiveWindow is read after the window has been shown or restored, so the result describes the
// state just before the last activation request, not before the call.
bool WelcomeBaseDlg::showAndActivate() {
    if (!isVisible()) setVisible(true);
    if (isMinimized()) {
        showNormal();
        activateWindow();
    }
    if (isHidden()) {
        show();
        activateWindow();
    }
    const bool wasActive = isActiveWindow();
    if (!wasActive) activateWindow();
    return wasActive;
}

// An empty handler is replaced by one that does nothing, which makes passing null a way to switch
// the exit button off.
void WelcomeBaseDlg::setCloseHandler(std::function<void()> handler) {
    d->closeHandler = handler ? std::move(handler) : [] {};
}

bool WelcomeBaseDlg::hasCloseHandler() const { return static_cast<bool>(d->closeHandler); }

QStackedWidget* WelcomeBaseDlg::stackedWidget() const { return d->stack; }

WelcomeTitlebar* WelcomeBaseDlg::titleBar() const { return d->titleBar; }

void WelcomeBaseDlg::setTitleText(const QString& text) { d->titleBar->titleLabel()->setText(text); }

void WelcomeBaseDlg::setBackVisible(bool visible) { d->titleBar->logoBack1Button()->setVisible(visible); }

void WelcomeBaseDlg::setMinVisible(bool visible) { d->titleBar->minButton()->setVisible(visible); }

void WelcomeBaseDlg::excludeFromDrag(const QVector<QAbstractButton*>& buttons) {
    for (QAbstractButton* button : buttons) d->dragArea->excludeButton(button);
}

// Handling both keys here keeps QDialog from pressing a default button for them. Other keys go on
// to QDialog, where Escape rejects the dialog.
void WelcomeBaseDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        defaultAction();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
