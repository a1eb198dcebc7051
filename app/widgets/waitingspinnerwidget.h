// A ring of bars over the whole parent, the brightest bar advancing one
// position per timer tick and the ones behind it fading out; the parent is
// darkened while it spins. UI thread.
#pragma once

#include <QColor>
#include <QWidget>
#include <memory>

class WaitingSpinnerWidgetPrivate;

class WaitingSpinnerWidget : public QWidget {
    Q_OBJECT

public:
    explicit WaitingSpinnerWidget(QWidget* parent = nullptr, bool centerOnParent = true,
                                  bool disableParentWhenSpinning = true);
    ~WaitingSpinnerWidget() override;

    void setColor(const QColor& color);
    // Percent, limited to 0..100.
    void setRoundness(qreal roundness);
    void setMinimumTrailOpacity(qreal minimumTrailOpacity);
    void setTrailFadePercentage(qreal trail);
    void setRevolutionsPerSecond(qreal revolutionsPerSecond);
    void setNumberOfLines(int lines);
    void setLineLength(int length);
    void setLineWidth(int width);
    void setInnerRadius(int radius);

    QColor color() const;
    qreal roundness() const;
    qreal minimumTrailOpacity() const;
    qreal trailFadePercentage() const;
    qreal revolutionsPerSecond() const;
    int numberOfLines() const;
    int lineLength() const;
    int lineWidth() const;
    int innerRadius() const;

    bool isSpinning() const;
    int currentStep() const;
    // The colour bar `line` is painted in at the current step.
    QColor lineColor(int line) const;

public slots:
    void start();
    void stop();
    void rotate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateTimerInterval();
    void updatePosition();

    std::unique_ptr<WaitingSpinnerWidgetPrivate> m_d;
};
