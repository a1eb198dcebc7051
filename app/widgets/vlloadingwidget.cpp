/*
 * Adds a line of text and a button below the spinner of the base class. Both are children that
 * start hidden; placeTextAndButton positions them from the widget's centre and their own sizes, so
 * it runs after a text change, on show, and before both are revealed together. A click hides the
 * button and then calls the stored handler.
 */
#include "widgets/vlloadingwidget.h"

#include <QLabel>
#include <QPushButton>

namespace {
const char* const kChildStyle = "color:white; background-color:transparent;";
constexpr int kLabelWidth = 300;
}  // namespace

class VLLoadingWidgetPrivate {
public:
    explicit VLLoadingWidgetPrivate(VLLoadingWidget* owner) : q(owner) {}

    VLLoadingWidget* q;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
    std::function<void()> buttonHandler;
};

VLLoadingWidget::VLLoadingWidget(QWidget* parent, bool centerOnParent, bool disableParent)
    : WaitingSpinnerWidget(parent, centerOnParent, disableParent), m_d(std::make_unique<VLLoadingWidgetPrivate>(this)) {
    m_d->label = new QLabel(this);
    m_d->label->setStyleSheet(QString::fromLatin1(kChildStyle));
    m_d->label->setFixedWidth(kLabelWidth);
    m_d->label->setAlignment(Qt::AlignHCenter);
    m_d->label->hide();

    m_d->button = new QPushButton(this);
    m_d->button->setStyleSheet(QString::fromLatin1(kChildStyle));
    m_d->button->setFixedSize(80, 30);
    m_d->button->hide();
    // Hidden first, so a second click cannot reach the handler.
    connect(m_d->button, &QPushButton::clicked, this, [this] {
        m_d->button->hide();
        // Calling an empty std::function would throw, so a click without a handler just hides the
        // button.
        if (m_d->buttonHandler) m_d->buttonHandler();
    });

    setRoundness(70.0);
    setMinimumTrailOpacity(15.0);
    setTrailFadePercentage(70.0);
    setNumberOfLines(20);
    setLineLength(13);
    setLineWidth(2);
    setInnerRadius(18);
    setRevolutionsPerSecond(1);
    setColor(Qt::white);
}

VLLoadingWidget::~VLLoadingWidget() = default;

void VLLoadingWidget::setText(const QString& text) {
    QLabel* label = m_d->label;
    label->setText(text);
    // 300 pixels hold the line in most languages; a longer one widens the
    // label, which stays centred, rather than losing its first and last
    // letters.
    label->setFixedWidth(qMax(kLabelWidth, label->sizeHint().width()));
    // Placed after the width is set, because centring uses it: around x = 199 a 300-pixel label
    // starts at 49, a 360-pixel one at 19.
    placeTextAndButton(true);
}

void VLLoadingWidget::showText() { m_d->label->show(); }

void VLLoadingWidget::setButtonText(const QString& text) { m_d->button->setText(text); }

void VLLoadingWidget::setButtonVisible(bool visible) { m_d->button->setVisible(visible); }

void VLLoadingWidget::hideButton() {
    m_d->button->setText(QString());
    m_d->button->hide();
}

void VLLoadingWidget::setButtonTextColor(const QColor& color) {
    // Appended after the white of the base style, since the later of two equal declarations wins
    // in a style sheet. Each call makes the string longer.
    m_d->button->setStyleSheet(m_d->button->styleSheet() + QStringLiteral("color:%1;").arg(color.name()));
}

void VLLoadingWidget::setButtonHandler(std::function<void()> handler) { m_d->buttonHandler = std::move(handler); }

void VLLoadingWidget::showTextAndButton() {
    // Both may still be hidden, so the placement is forced; moving them first keeps them from
    // appearing at an old position.
    placeTextAndButton(false);
    m_d->label->show();
    m_d->button->show();
}

void VLLoadingWidget::showEvent(QShowEvent* event) {
    WaitingSpinnerWidget::showEvent(event);
    // Only what is already shown moves; nothing is shown here.
    placeTextAndButton(true);
}

void VLLoadingWidget::placeTextAndButton(bool onlyShown) {
    const QPoint c = rect().center();
    QLabel* label = m_d->label;
    QPushButton* button = m_d->button;
    // isHidden reads the widget's own flag, so a label that was asked to show is placed even while
    // its parent is not on screen.
    if (!onlyShown || !label->isHidden()) {
        label->move(c.x() - label->width() / 2, c.y() + label->height() + button->height());
    }
    // In a 400 by 400 widget the centre is (199, 199), which puts the 80 by 30 button at x = 159,
    // y = 259.
    if (!onlyShown || !button->isHidden()) button->move(c.x() - button->width() / 2, c.y() + button->height() + 30);
}
