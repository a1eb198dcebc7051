// NetworkChecker: watches one local network interface (the first that is up,
// has a hardware address and is no VMware adapter, chosen once) and emits
// sig_change when it starts or stops running. Polls every 3000 ms.
//
// Thread: the thread that constructs it (the UI thread).
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class NetworkChecker : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 3000;

    // What the checker reads of one interface.
    struct Interface {
        bool valid = false;
        int index = 0;
        QString name;  // human-readable
        QString hardwareAddress;
        bool up = false;
        bool running = false;
    };
    // The system's interfaces, and one looked up by index.
    struct Source {
        std::function<QList<Interface>()> all;
        std::function<Interface(int index)> byIndex;
    };

    static NetworkChecker* getInstance();
    static Source systemSource();

    explicit NetworkChecker(Source source = systemSource(), QObject* parent = nullptr);
    ~NetworkChecker() override;

    // 1 when the watched interface runs, else 0.
    int state() const { return m_current; }
    int watchedIndex() const { return m_interfaceIndex; }
    const QTimer& timer() const { return m_timer; }
    // One tick of the timer.
    void poll();

signals:
    void sig_change(int);

private:
    void chooseInterface();
    int checkState();

    Source m_source;
    int m_current = 0;
    int m_reported = 0;
    int m_interfaceIndex = 0;
    QTimer m_timer;
};
