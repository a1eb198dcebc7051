// VlSearchDelayTimer: the pause the search box waits after the last change
// of its key. A QTimer by default; tests put a timer of their own in place
// (start, stop, isActive and the timeout signal) to drive the pause by hand.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class QTimer;

class VlSearchDelayTimer : public QObject {
    Q_OBJECT
public:
    explicit VlSearchDelayTimer(QObject* parent = nullptr);
    ~VlSearchDelayTimer() override;

    virtual void start(int msec);
    virtual void stop();
    virtual bool isActive() const;

signals:
    void timeout();

private:
    QTimer* m_pTimer;  // child
};
