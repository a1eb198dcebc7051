// The clock format chosen by QML (context property O_SysInfo): true for a
// 24-hour clock. UI thread.
#pragma once

#include <QObject>
#include <memory>

class SystemInfoAboutPrivate;

class SystemInfoAbout : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool timeMode READ timeMode WRITE setTimeMode NOTIFY timeModeChanged)

public:
    static SystemInfoAbout* createInstance();
    static SystemInfoAbout* getInstance();
    static void destroyInstance();

    ~SystemInfoAbout() override;

    bool timeMode() const;
    // Announces every call, also without a change: QML re-reads the clock
    // format through it.
    void setTimeMode(bool mode);

signals:
    void timeModeChanged(bool model);

private:
    explicit SystemInfoAbout(QObject* parent = nullptr);
    std::unique_ptr<SystemInfoAboutPrivate> d;
};
