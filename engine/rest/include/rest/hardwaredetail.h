// HardwareDetail: one device registered to the account, a QObject used as a
// value (copyable, held in QVector and QMap). Setters notify only on change;
// the copy constructor copies silently, assignment goes through the setters.
//
// Thread: any; a copy belongs to the thread that holds it.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <memory>

class HardwareDetail : public QObject {
    Q_OBJECT
    Q_PROPERTY(HardwareType hardwareType READ hardwareType WRITE setHardwareType NOTIFY hardwareTypeChanged)
    Q_PROPERTY(int hardwareId READ hardwareId WRITE setHardwareId NOTIFY hardwareIdChanged)
    Q_PROPERTY(QString hardwareName READ hardwareName WRITE setHardwareName NOTIFY hardwareNameChanged)
    Q_PROPERTY(qlonglong addTimestamp READ addTimestamp WRITE setAddTimestamp NOTIFY addTimestampChanged)
public:
    enum HardwareType { UnKnow = 0, Bramble = 1 };
    Q_ENUM(HardwareType)

    explicit HardwareDetail(QObject* parent = nullptr);
    HardwareDetail(const HardwareDetail& other);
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
    struct Data;
    std::unique_ptr<Data> m_d;
};

Q_DECLARE_METATYPE(HardwareDetail)
