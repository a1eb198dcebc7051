#include "widgets/meessageboxcell.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QWindow>
#include <algorithm>

#include "shell/cvllanguagemanager.h"
#include "widgets/vllabel.h"
#include "widgets/vlmessageboxform.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {
QString Text(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// Room kept on each side of a button's text.
constexpr int kButtonTextMargin = 12;

// A piece of text with no place to break that is wider than the line (a file
// path, an address) may break between any two of its letters; everything
// else keeps its own places to break (between words, between Chinese
// characters). The breaks are zero-width spaces, so what the user reads is
// unchanged.
QString breakLongWords(const QString& text, const QFontMetrics& metrics, int width) {
    if (width <= 0) return text;
    QString out;
    out.reserve(text.size());
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    int start = 0;
    while (start < text.size()) {
        lines.setPosition(start);
        int end = lines.toNextBoundary();
        if (end < 0) end = text.size();
        const QString piece = text.mid(start, end - start);
        if (metrics.horizontalAdvance(piece.trimmed()) > width) {
            for (int i = 0; i < piece.size(); ++i) {
                out += piece.at(i);
                const bool pair = piece.at(i).isHighSurrogate();
                if (!pair && i + 1 < piece.size() && !piece.at(i + 1).isSpace()) out += QChar(0x200B);
            }
        } else {
            out += piece;
        }
        start = end;
    }
    return out;
}
}  // namespace

MeessageBoxCell::MeessageBoxCell(QWidget* parent)
    : QDialog(parent, Qt::WindowFlags()), m_ui(std::make_unique<VLMessageBoxForm>()) {
    m_ui->setupUi(this);
    // Out of the window manager's hands, like the meeting's audio window:
    // a managed box, however high its layer, stays under such a window and
    // cannot be answered.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Server and dialog texts come through here: never read as markup.
    m_ui->tipsTextLabel->setTextFormat(Qt::PlainText);
    m_ui->tipsTextLabel->setWordWrap(true);
    // Enter goes to the box, which clicks the stored button, never to a
    // button that happens to hold the focus.
    for (VLPushButton* button : {m_ui->yesBtn, m_ui->noBtn}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    VlTitleBar* bar = m_ui->titleWidget;
    bar->excludeSiblingButtons();
    bar->clearHandlers();
    bar->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    VLPushButton* no = m_ui->noBtn;
    bar->setExitHandler([no] {
        no->click();
        return true;
    });
    bar->titleLabel()->hide();

    connect(m_ui->yesBtn, &QPushButton::clicked, this, [this] { reply(MessageBoxReplyYes); });
    connect(m_ui->noBtn, &QPushButton::clicked, this, [this] { reply(MessageBoxReplyNo); });
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

MeessageBoxCell::~MeessageBoxCell() { CVLLanguageManager::getInstance()->removeListener(this); }

void MeessageBoxCell::setText(const QString& text) {
    m_text = text;
    showText();
}

void MeessageBoxCell::showText() {
    QLabel* label = m_ui->tipsTextLabel;
    ensurePolished();
    label->ensurePolished();
    if (layout() != nullptr) layout()->activate();
    label->setText(breakLongWords(m_text, label->fontMetrics(), label->contentsRect().width()));
    // A text longer than the label's lines (a message with a path) makes the
    // box taller rather than losing its end.
    const int extra = label->heightForWidth(label->width()) - label->height();
    if (extra > 0 && layout() != nullptr) {
        label->setMaximumHeight(label->height() + extra);
        setFixedHeight(height() + extra);
        layout()->activate();
    }
}

void MeessageBoxCell::fitButton(QPushButton* button, int formWidth) {
    button->ensurePolished();
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * kButtonTextMargin;
    button->setFixedWidth(std::max(formWidth, needed));
}

QString MeessageBoxCell::text() const { return m_text; }

void MeessageBoxCell::setFocusButton(int button) {
    m_focusButton = button;
    if (button == 0) {
        m_ui->yesBtn->setFocus();
    } else if (button == 1) {
        m_ui->noBtn->setFocus();
    }
}

int MeessageBoxCell::focusButton() const { return m_focusButton; }

void MeessageBoxCell::setIconType(int type) { m_ui->tipsPictureLabel->setQssState(type, true); }

void MeessageBoxCell::setOkButtonText(const QString& text) {
    m_ui->yesBtn->setText(text);
    fitButton(m_ui->yesBtn, m_yesWidth);
}

void MeessageBoxCell::setCancelButtonText(const QString& text) {
    m_ui->noBtn->setText(text);
    fitButton(m_ui->noBtn, m_noWidth);
}

void MeessageBoxCell::setSingleButton() {
    m_ui->yesBtn->setText(Text("VL10372", "确定"));
    m_yesWidth = m_yesWidth * 3 / 2;
    fitButton(m_ui->yesBtn, m_yesWidth);
    m_ui->noBtn->hide();
    // The exit handler has answered No by the time this runs.
    connect(m_ui->titleWidget->exitButton(), &QPushButton::clicked, m_ui->yesBtn, &QPushButton::clicked);
}

void MeessageBoxCell::bindCloseToCancel() {
    connect(m_ui->titleWidget->exitButton(), &QPushButton::clicked, m_ui->noBtn, &QPushButton::clicked);
}

void MeessageBoxCell::setReplyCallback(MessageBoxCallback callback) { m_callback = std::move(callback); }

bool MeessageBoxCell::answered() const { return m_answered; }

bool MeessageBoxCell::finished() const { return m_answered || m_closed; }

int MeessageBoxCell::exec() {
    setFocusButton(m_focusButton);
    return QDialog::exec();
}

void MeessageBoxCell::onLanguageChanged() {
    if (!m_text.isEmpty()) showText();
    m_ui->yesBtn->setText(Text("VL10286", "是"));
    m_ui->noBtn->setText(Text("VL10178", "否"));
    fitButton(m_ui->yesBtn, m_yesWidth);
    fitButton(m_ui->noBtn, m_noWidth);
}

VlTitleBar* MeessageBoxCell::titleBar() const { return m_ui->titleWidget; }
VLLabel* MeessageBoxCell::iconLabel() const { return m_ui->tipsPictureLabel; }
QLabel* MeessageBoxCell::textLabel() const { return m_ui->tipsTextLabel; }
VLPushButton* MeessageBoxCell::yesButton() const { return m_ui->yesBtn; }
VLPushButton* MeessageBoxCell::noButton() const { return m_ui->noBtn; }

void MeessageBoxCell::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
            if (m_focusButton == 0) {
                m_ui->yesBtn->click();
            } else if (m_focusButton == 1) {
                m_ui->noBtn->click();
            }
            return;
        case Qt::Key_Escape:
            m_ui->noBtn->click();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void MeessageBoxCell::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt gives no window the window manager does not handle the keyboard
    // on a click: a box clicked after the user went elsewhere asks for it.
    if (QWindow* window = windowHandle()) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

bool MeessageBoxCell::eventFilter(QObject* watched, QEvent* event) {
    // Qt may still take the box for the active window while another
    // program holds the keys: ask again on every press.
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress) activateWindow();
    return QDialog::eventFilter(watched, event);
}

void MeessageBoxCell::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    if (event->isAccepted()) m_closed = true;
}

void MeessageBoxCell::reply(MessageBoxReply answer) {
    // One answer per box: later clicks, keys and forwarded signals of a box
    // that is already closing change nothing.
    if (m_answered) return;
    m_answered = true;
    hide();
    // The callback may close every box, this one included, or quit.
    QPointer<MeessageBoxCell> self(this);
    MessageBoxCallback callback = m_callback;
    if (callback) callback(answer);
    if (self) close();
}
