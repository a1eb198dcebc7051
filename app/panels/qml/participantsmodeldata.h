// ParticipantsModelData: one participant's eleven values as notifying
// properties; a row of ParticipantsModel. Copyable although a QObject: a copy
// has no parent and emits nothing; an assignment sets the values through the
// setters, each emitting when its value changes.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

// Just declared here, so the fields can change without recompiling the users of this header. Code
// that creates or deletes it must stand where it is complete, in the source file.
class ParticipantsModelDataPrivate;

// Each property is read through its getter and written through the public slot, so a write from
// QML and one from C++ notify alike.
class ParticipantsModelData : public QObject {
    Q_OBJECT
    Q_PROPERTY(qulonglong userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString headColor READ headColor WRITE setHeadColor NOTIFY headColorChanged)
    Q_PROPERTY(uchar terminalType READ terminalType WRITE setTerminalType NOTIFY terminalTypeChanged)
    Q_PROPERTY(uchar userRight READ userRight WRITE setUserRight NOTIFY userRightChanged)
    Q_PROPERTY(uchar dataState READ dataState WRITE setDataState NOTIFY dataStateChanged)
    Q_PROPERTY(uchar wbMarkRight READ wbMarkRight WRITE setWbMarkRight NOTIFY wbMarkRightChanged)
    Q_PROPERTY(uchar audioState READ audioState WRITE setAudioState NOTIFY audioStateChanged)
    Q_PROPERTY(uchar videoState READ videoState WRITE setVideoState NOTIFY videoStateChanged)
    Q_PROPERTY(bool hasAudioDevice READ hasAudioDevice WRITE setHasAudioDevice NOTIFY hasAudioDeviceChanged)
    Q_PROPERTY(bool hasVideoDevice READ hasVideoDevice WRITE setHasVideoDevice NOTIFY hasVideoDeviceChanged)
public:
    // The values start at their defaults, so a row given just an id still has terminal type 1 and
    // right 2.
    explicit ParticipantsModelData(QObject* parent = nullptr);
    // Declaring the copy operations leaves the class without a move constructor, so a growing
    // std::vector copies its rows into new objects. Pointers and connections to an old row object
    // do not survive that.
    ParticipantsModelData(const ParticipantsModelData& other);
    // Assigning an object to itself changes nothing and emits nothing.
    ParticipantsModelData& operator=(const ParticipantsModelData& other);
    // Defined in the source file, because unique_ptr needs the complete private type to delete it.
    ~ParticipantsModelData() override;

    qulonglong userId() const;
    QString displayName() const;
    QString headColor() const;
    uchar terminalType() const;
    uchar userRight() const;
    uchar dataState() const;
    uchar wbMarkRight() const;
    uchar audioState() const;
    uchar videoState() const;
    bool hasAudioDevice() const;
    bool hasVideoDevice() const;

public slots:
    // Setting the value already held emits nothing, so callers need not compare first.
    void setUserId(qulonglong userId);
    void setDisplayName(const QString& displayName);
    void setHeadColor(const QString& headColor);
    void setTerminalType(uchar terminalType);
    void setUserRight(uchar userRight);
    void setDataState(uchar dataState);
    void setWbMarkRight(uchar wbMarkRight);
    void setAudioState(uchar audioState);
    void setVideoState(uchar videoState);
    void setHasAudioDevice(bool hasAudioDevice);
    void setHasVideoDevice(bool hasVideoDevice);

signals:
    // The signals carry the new value and go out after it is stored; the old value is no longer
    // readable by then.
    void userIdChanged(qulonglong userId);
    void displayNameChanged(QString displayName);
    void headColorChanged(QString headColor);
    void terminalTypeChanged(uchar terminalType);
    void userRightChanged(uchar userRight);
    void dataStateChanged(uchar dataState);
    void wbMarkRightChanged(uchar wbMarkRight);
    void audioStateChanged(uchar audioState);
    void videoStateChanged(uchar videoState);
    void hasAudioDeviceChanged(bool hasAudioDevice);
    void hasVideoDeviceChanged(bool hasVideoDevice);

private:
    // Created by both constructors and owned by this object alone; a copy gets its own, so
    // changing one participant leaves its copies untouched.
    std::unique_ptr<ParticipantsModelDataPrivate> d;
};
