// A restartable delay for the widget kit's debounces and toast times. It runs
// on a Qt timer, or on the installed VLManualClock when one exists (tests move
// time by hand instead of waiting).
//
// Thread: the thread that owns it (the UI thread).
#pragma once

#include <QObject>
#include <QTimer>

class VLManualClock;

class VLDelayTimer : public QObject {
    Q_OBJECT
public:
    explicit VLDelayTimer(QObject* parent = nullptr);
    ~VLDelayTimer() override;

    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return m_singleShot; }
    void setTimerType(Qt::TimerType type);

    // (Re)starts with the current interval, or with `ms`.
    void start();
    void start(int ms);
    void stop();
    bool isActive() const;
    // Milliseconds left before the next timeout; -1 when stopped.
    int remainingTime() const;

signals:
    void timeout();

private:
    friend class VLManualClock;
    // Called by the manual clock when the due time is reached.
    void fireFromClock();

    QTimer m_timer;
    VLManualClock* m_clock = nullptr;  // set while registered with a manual clock
    qint64 m_due = 0;
    quint64 m_sequence = 0;
    int m_interval = 0;
    bool m_singleShot = false;
};
