// BrambleModelData: one row of the device list (id, name, state, add time),
// a QObject used as a value: the model holds copies. Also a QML type of
// VlImpl 1.0 so that QML reads the state constants.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class BrambleModelDataPrivate;

class BrambleModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(int brambleId READ brambleId WRITE setBrambleId NOTIFY brambleIdChanged)
    Q_PROPERTY(QString brambleName READ brambleName WRITE setBrambleName NOTIFY brambleNameChanged)
    Q_PROPERTY(BrambleStatus brambleStatus READ brambleStatus WRITE setBrambleStatus NOTIFY brambleStatusChanged)
    Q_PROPERTY(qlonglong addTimestamp READ addTimestamp WRITE setAddTimestamp NOTIFY addTimestampChanged)
public:
    // The device service's state values, one to one.
    enum BrambleStatus : int {
        BRAMBLESTATUS_OFFLINE = 0,
        BRAMBLESTATUS_FREE = 1,
        BRAMBLESTATUS_USED = 2,
        BRAMBLESTATUS_INMEETING = 3,
        BRAMBLESTATUS_EXCEPTION = 4,
    };
    Q_ENUM(BrambleStatus)

    explicit BrambleModelData(QObject* parent = nullptr);
    // Copies the four values without signals; the copy has no parent.
    BrambleModelData(const BrambleModelData& other);
    // Through the setters, so each changed value signals.
    BrambleModelData& operator=(const BrambleModelData& other);
    ~BrambleModelData() override;

    int brambleId() const;
    QString brambleName() const;
    BrambleStatus brambleStatus() const;
    qlonglong addTimestamp() const;

    void setBrambleId(int brambleId);
    void setBrambleName(const QString& brambleName);
    void setBrambleStatus(BrambleStatus brambleStatus);
    void setAddTimestamp(qlonglong addTimestamp);

signals:
    void brambleIdChanged(int brambleId);
    void brambleNameChanged(QString brambleName);
    void brambleStatusChanged(BrambleModelData::BrambleStatus brambleStatus);
    void addTimestampChanged(qlonglong addTimestamp);

private:
    std::unique_ptr<BrambleModelDataPrivate> m_d;
};
