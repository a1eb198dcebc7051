/*
 * Builds a modal box on the stack, fills it in, centres it and blocks in QDialog's own exec()
 * until it closes. The answer travels through the private object's reply, which the yes and no
 * buttons set before they call close(). The box is registered with the language manager from
 * construction to destruction, so its labels can be rewritten while it is open.
 */
#include "meeting/vlmessagebox.h"

#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include "shell/cvllanguagemanager.h"
#include "widgets/vllabel.h"
#include "widgets/vlmessageboxform.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

QString text(const char* key, const char* fallback) {
    // The fallback is read as UTF-8 because callers pass Chinese literals; the key is plain ASCII.
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

}  // namespace

class VLMessageBoxPrivate {
public:
    explicit VLMessageBoxPrivate(QWidget* o) : owner(o) {}
    QWidget* owner;
    // Starts as "no", so closing the box without pressing a button counts as a refusal.
    int reply = 1;
    int defaultButton = 1;
    QString text;
};

VLMessageBox::VLMessageBox(QWidget* parent)
    : QDialog(parent), d(std::make_unique<VLMessageBoxPrivate>(this)), m_form(std::make_unique<VLMessageBoxForm>()) {
    m_form->setupUi(this);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Popup and Dialog together make Qt's Tool type. BypassWindowManagerHint
    // is left out off Windows: on X11 it keeps typed keys from the box.
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Popup | Qt::Dialog;
#ifdef Q_OS_WIN
    flags |= Qt::BypassWindowManagerHint;
#endif
    setWindowFlags(flags);
    m_form->tipsTextLabel->setWordWrap(true);
    m_form->tipsTextLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_form->tipsTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    VlTitleBar* bar = m_form->titleWidget;
    bar->excludeSiblingButtons();
    bar->clearHandlers();
    bar->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    // Leaves reply untouched, so this way out still reads as 1.
    bar->setExitHandler([this] {
        close();
        return true;
    });
    bar->titleLabel()->setText(text("VL10522", "Velmora"));

    connect(m_form->yesBtn, &QPushButton::clicked, this, [this] {
        // Set before close(), since closing ends the modal loop and question() then reads the
        // value.
        d->reply = 0;
        close();
    });
    connect(m_form->noBtn, &QPushButton::clicked, this, [this] {
        d->reply = 1;
        close();
    });
    // Gives the labels their first texts; the message is still empty here, so its label is left
    // alone.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// The manager was handed a plain pointer to this box, so it has to be told before the box goes.
// The destructor is defined here because unique_ptr needs the complete types of both members to
// delete them.
VLMessageBox::~VLMessageBox() { CVLLanguageManager::getInstance()->removeListener(this); }

void VLMessageBox::setText(const QString& message) {
    // Kept apart from the label so that onLanguageChanged() can write it again.
    d->text = message;
    m_form->tipsTextLabel->setText(message);
}

void VLMessageBox::setIconType(int icon) { m_form->tipsPictureLabel->setQssState(icon, true); }

void VLMessageBox::setDefaultButton(int button) {
    d->defaultButton = button;
    if (button == 0) {
        m_form->yesBtn->setFocus();
    } else if (button == 1) {
        m_form->noBtn->setFocus();
    }
}

int VLMessageBox::reply() const { return d->reply; }
int VLMessageBox::defaultButton() const { return d->defaultButton; }

void VLMessageBox::centreOnPrimaryScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // A 1024 x 768 area is assumed when Qt reports no screen. On a 1920 x 1080 screen a box of 400
    // x 200 lands at 760, 440.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
}

int VLMessageBox::exec(const QString& title, const QString& message, int defaultButton, QWidget*, int icon,
                       const QString& buttonText) {
    VLMessageBox box;
    box.setWindowTitle(title);
    box.setText(message);
    box.setIconType(icon);
    box.setDefaultButton(defaultButton);
    VLPushButton* yes = box.m_form->yesBtn;
    yes->setText(buttonText.isEmpty() ? text("VL10372", "确定") : buttonText);
    // Half as wide again, so 80 becomes 120. It scales the current width, so it must run once per
    // box.
    yes->setFixedWidth(yes->width() * 3 / 2);
    box.m_form->noBtn->hide();
    // Takes the focus back from the button that setDefaultButton() gave it to. Enter still works,
    // as keyPressEvent() goes by the stored default; with default 1 it clicks the hidden no
    // button, which closes the box all the same.
    box.setFocus();
    box.centreOnPrimaryScreen();
    // The buttons end in close(), which rejects the dialog, so the result is 0 even for yes.
    return box.QDialog::exec();
}

int VLMessageBox::question(const QString& title, const QString& message, int defaultButton, QWidget*, int icon) {
    VLMessageBox box;
    box.setWindowTitle(title);
    box.setText(message);
    box.setDefaultButton(defaultButton);
    box.setIconType(icon);
    box.centreOnPrimaryScreen();
    // QDialog::exec() gives -1 when the dialog could not be run; that counts as "no". Otherwise
    // its result says nothing about the button, so reply() is asked.
    if (box.QDialog::exec() == -1) return 1;
    return box.reply();
}

void VLMessageBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
            if (d->defaultButton == 0) {
                m_form->yesBtn->click();
            } else if (d->defaultButton == 1) {
                m_form->noBtn->click();
            }
            // Returns without calling QDialog, which might press a default button of its own when
            // the stored value is neither 0 nor 1.
            return;
        case Qt::Key_Escape:
            m_form->noBtn->click();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void VLMessageBox::onLanguageChanged() {
    m_form->titleWidget->titleLabel()->setText(text("VL10522", "Velmora"));
    if (!d->text.isEmpty()) m_form->tipsTextLabel->setText(d->text);
    m_form->yesBtn->setText(text("VL10286", "是"));
    m_form->noBtn->setText(text("VL10178", "否"));
}
