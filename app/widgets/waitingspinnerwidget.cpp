/*
 * Draws a ring of bars whose brightness trails off behind a moving head, on a dimmed area over the
 * parent. A timer calls rotate, which advances currentStep and asks for a repaint; paintEvent then
 * gets the colour of each bar from lineColor, which depends on its distance from that step. start
 * and stop switch the timer, the visibility and, if wanted, the parent's enabled state together.
 */
#include "widgets/waitingspinnerwidget.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

class WaitingSpinnerWidgetPrivate {
public:
    explicit WaitingSpinnerWidgetPrivate(WaitingSpinnerWidget* owner) : q(owner) {}

    WaitingSpinnerWidget* q;
    QColor color = Qt::black;
    qreal roundness = 100.0;
    // A percentage, like the fade below: the default is about 3.14 %.
    qreal minimumTrailOpacity = M_PI;
    qreal trailFadePercentage = 80.0;
    // About 1.57 turns per second; with 20 bars that is some 31.4 ticks per second.
    qreal revolutionsPerSecond = M_PI_2;
    int numberOfLines = 20;
    int lineLength = 10;
    int lineWidth = 2;
    int innerRadius = 10;
    QTimer* timer = nullptr;
    bool centerOnParent = true;
    bool disableParentWhenSpinning = true;
    int currentStep = 0;
    bool spinning = false;
};

WaitingSpinnerWidget::WaitingSpinnerWidget(QWidget* parent, bool centerOnParent, bool disableParentWhenSpinning)
    : QWidget(parent), m_d(std::make_unique<WaitingSpinnerWidgetPrivate>(this)) {
    m_d->centerOnParent = centerOnParent;
    m_d->disableParentWhenSpinning = disableParentWhenSpinning;
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_d->timer = new QTimer(this);
    connect(m_d->timer, &QTimer::timeout, this, &WaitingSpinnerWidget::rotate);
    updateTimerInterval();
    hide();
    // A spinner always covers its parent.
    if (parentWidget()) resize(parentWidget()->size());
}

WaitingSpinnerWidget::~WaitingSpinnerWidget() = default;

// Like the other appearance setters it only stores the value, which shows at the next repaint.
void WaitingSpinnerWidget::setColor(const QColor& color) { m_d->color = color; }

// Kept within 0 to 100 because it is used as a percentage when the bars are drawn.
void WaitingSpinnerWidget::setRoundness(qreal roundness) { m_d->roundness = std::clamp(roundness, 0.0, 100.0); }

void WaitingSpinnerWidget::setMinimumTrailOpacity(qreal minimumTrailOpacity) {
    m_d->minimumTrailOpacity = minimumTrailOpacity;
}

void WaitingSpinnerWidget::setTrailFadePercentage(qreal trail) { m_d->trailFadePercentage = trail; }

void WaitingSpinnerWidget::setRevolutionsPerSecond(qreal revolutionsPerSecond) {
    m_d->revolutionsPerSecond = revolutionsPerSecond;
    updateTimerInterval();
}

void WaitingSpinnerWidget::setNumberOfLines(int lines) {
    m_d->numberOfLines = lines;
    // The old step could lie beyond the end of a smaller ring.
    m_d->currentStep = 0;
    updateTimerInterval();
}

void WaitingSpinnerWidget::setLineLength(int length) { m_d->lineLength = length; }

void WaitingSpinnerWidget::setLineWidth(int width) { m_d->lineWidth = width; }

void WaitingSpinnerWidget::setInnerRadius(int radius) { m_d->innerRadius = radius; }

QColor WaitingSpinnerWidget::color() const { return m_d->color; }
qreal WaitingSpinnerWidget::roundness() const { return m_d->roundness; }
qreal WaitingSpinnerWidget::minimumTrailOpacity() const { return m_d->minimumTrailOpacity; }
qreal WaitingSpinnerWidget::trailFadePercentage() const { return m_d->trailFadePercentage; }
qreal WaitingSpinnerWidget::revolutionsPerSecond() const { return m_d->revolutionsPerSecond; }
int WaitingSpinnerWidget::numberOfLines() const { return m_d->numberOfLines; }
int WaitingSpinnerWidget::lineLength() const { return m_d->lineLength; }
int WaitingSpinnerWidget::lineWidth() const { return m_d->lineWidth; }
int WaitingSpinnerWidget::innerRadius() const { return m_d->innerRadius; }
bool WaitingSpinnerWidget::isSpinning() const { return m_d->spinning; }
int WaitingSpinnerWidget::currentStep() const { return m_d->currentStep; }

void WaitingSpinnerWidget::start() {
    // The parent may have been resized since the constructor ran.
    if (parentWidget()) resize(parentWidget()->size());
    updatePosition();
    m_d->spinning = true;
    show();
    // This disables the spinner too, as a child of the parent, but its timer keeps running.
    if (parentWidget() && m_d->disableParentWhenSpinning) parentWidget()->setEnabled(false);
    // A running spinner keeps its step.
    if (!m_d->timer->isActive()) {
        m_d->timer->start();
        m_d->currentStep = 0;
    }
}

void WaitingSpinnerWidget::stop() {
    m_d->spinning = false;
    hide();
    if (parentWidget() && m_d->disableParentWhenSpinning) parentWidget()->setEnabled(true);
    if (m_d->timer->isActive()) {
        m_d->timer->stop();
        m_d->currentStep = 0;
    }
}

void WaitingSpinnerWidget::rotate() {
    ++m_d->currentStep;
    // With 20 bars the step runs from 0 to 19 and then starts again.
    if (m_d->currentStep >= m_d->numberOfLines) m_d->currentStep = 0;
    update();
}

void WaitingSpinnerWidget::updateTimerInterval() {
    // One bar per tick: a revolution takes numberOfLines ticks. A ring of no
    // bars or no speed keeps the tick it had.
    const qreal ticksPerSecond = m_d->numberOfLines * m_d->revolutionsPerSecond;
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(ticksPerSecond > 0)) return;
    // The cap keeps the cast to int in range at very low speeds. The defaults give 31.8, cut to 31
    // ms.
    const qreal interval = std::min(1000.0 / ticksPerSecond, static_cast<qreal>(INT_MAX));
    m_d->timer->setInterval(static_cast<int>(interval));
}

// Centres by half sizes: a parent 300 wide and a spinner 100 wide give x = 100. At the parent's
// own size, as start() leaves it, the result is 0, 0.
void WaitingSpinnerWidget::updatePosition() {
    QWidget* parent = parentWidget();
    if (parent && m_d->centerOnParent) move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
}

QColor WaitingSpinnerWidget::lineColor(int line) const {
    const int lines = m_d->numberOfLines;
    int distance = m_d->currentStep - line;
    if (distance < 0) distance += lines;
    QColor c = m_d->color;
    if (distance == 0) return c;
    const qreal minAlpha = m_d->minimumTrailOpacity / 100.0;
    // Last distance that still fades: 20 bars at 80 % give 15.2, rounded up to 16.
    const int threshold = static_cast<int>(std::ceil((lines - 1) * m_d->trailFadePercentage / 100.0));
    if (distance > threshold) {
        c.setAlphaF(std::clamp(minAlpha, 0.0, 1.0));
    } else {
        // Falls evenly from the full alpha. Dividing by threshold + 1 keeps the last fading bar
        // above the minimum: with the defaults distance 16 gives about 0.09, and 17 drops to 0.03.
        const qreal alpha = c.alphaF() - distance * (c.alphaF() - minAlpha) / (threshold + 1);
        c.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    }
    return c;
}

void WaitingSpinnerWidget::paintEvent(QPaintEvent*) {
    // Repeated at each paint so that the spinner follows a parent whose size has changed.
    updatePosition();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // With zero bars the step becomes 0 and the loop below does not run, so nothing is divided by
    // zero.
    if (m_d->currentStep >= m_d->numberOfLines) m_d->currentStep = 0;
    painter.setPen(Qt::NoPen);
    if (QWidget* parent = parentWidget()) {
        // Painted before the bars so that they lie on top of the dimming.
        painter.fillRect(QRect(0, 0, parent->width(), parent->height()), QColor(0, 0, 0, 200));
    }
    for (int i = 0; i < m_d->numberOfLines; ++i) {
        // Each bar starts from the untransformed painter; without save and restore the rotations
        // would add up.
        painter.save();
        painter.translate(width() * 0.5, height() * 0.5);
        // The 64-bit product cannot overflow. Bar 5 of 20 is turned by 90 degrees.
        painter.rotate(static_cast<qreal>(static_cast<qint64>(i) * 360) / m_d->numberOfLines);
        // Moves along the axis just rotated, so the bar begins innerRadius away from the centre.
        painter.translate(m_d->innerRadius, 0);
        painter.setBrush(QBrush(lineColor(i), Qt::SolidPattern));
        // The negative offset centres the bar on its axis: a width of 2 starts at y = -1.
        painter.drawRoundedRect(QRect(0, -(m_d->lineWidth / 2), m_d->lineLength, m_d->lineWidth), m_d->roundness,
                                m_d->roundness, Qt::RelativeSize);
        painter.restore();
    }
}
