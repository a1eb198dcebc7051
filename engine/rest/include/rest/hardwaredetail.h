// One device of an account (today the Bramble room device): a
// QObject used as a value, held by value in Qt containers and carried in the
// hardware actions' records. A copy is a new parentless object of the thread
// that makes it; one object is used by one thread at a time.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class HardwareDetailPrivate;

class HardwareDetail : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        HardwareDetail::HardwareType hardwareType READ hardwareType WRITE setHardwareType NOTIFY hardwareTypeChanged)
    Q_PROPERTY(int hardwareId READ hardwareId WRITE setHardwareId NOTIFY hardwareIdChanged)
    Q_PROPERTY(QString hardwareName READ hardwareName WRITE setHardwareName NOTIFY hardwareNameChanged)
    Q_PROPERTY(qlonglong addTimestamp READ addTimestamp WRITE setAddTimestamp NOTIFY addTimestampChanged)
public:
    // Servers may send other kinds; a fixed type keeps every int a valid value.
    enum HardwareType : int { UnKnow = 0, Bramble = 1 };
    Q_ENUM(HardwareType)

    explicit HardwareDetail(QObject* parent = nullptr);
    // Copies the four values without signals; the copy has no parent.
    HardwareDetail(const HardwareDetail& other);
    // Through the setters, so each changed value signals.
    HardwareDetail& operator=(const HardwareDetail& other);
    ~HardwareDetail() override;

    HardwareType hardwareType() const;
    int hardwareId() const;
    const QString& hardwareName() const;
    qlonglong addTimestamp() const;

    void setHardwareType(HardwareType hardwareType);
    void setHardwareId(int hardwareId);
    void setHardwareName(const QString& hardwareName);
    void setAddTimestamp(qlonglong addTimestamp);

signals:
    void hardwareTypeChanged(HardwareDetail::HardwareType hardwareType);
    void hardwareIdChanged(int hardwareId);
    void hardwareNameChanged(QString hardwareName);
    void addTimestampChanged(qlonglong addTimestamp);

private:
    std::unique_ptr<HardwareDetailPrivate> m_d;
};
