/*
 * Stores one participant's values behind a private object and announces changes. Reads go straight
 * to the stored fields, while writes, including a whole assignment, pass through setters that
 * compare, store and then emit. ParticipantsModel keeps these objects by value in a vector, so
 * copying and assigning are part of their ordinary use, and an assignment is how a row takes on
 * another participant's values.
 */
#include "panels/qml/participantsmodeldata.h"

// The starting values of a fresh participant: terminal type 1 and right 2, with the other numbers
// 0, the texts empty and both device flags false.
class ParticipantsModelDataPrivate {
public:
    qulonglong userId = 0;
    QString displayName;
    QString headColor;
    uchar terminalType = 1;
    uchar userRight = 2;
    uchar dataState = 0;
    uchar wbMarkRight = 0;
    uchar audioState = 0;
    uchar videoState = 0;
    bool hasAudioDevice = false;
    bool hasVideoDevice = false;
};

ParticipantsModelData::ParticipantsModelData(QObject* parent)
    : QObject(parent), d(std::make_unique<ParticipantsModelDataPrivate>()) {}

// QObject cannot be copied, so the base is built anew and just the private values are duplicated.
// Connections made to the source do not carry over.
ParticipantsModelData::ParticipantsModelData(const ParticipantsModelData& other)
    : QObject(nullptr), d(std::make_unique<ParticipantsModelDataPrivate>(*other.d)) {}

// The values arrive one by one: a slot on userIdChanged sees the new id beside the old name. If
// just the name and audio state differ, two signals go out. This object's parent and connections
// stay as they were.
ParticipantsModelData& ParticipantsModelData::operator=(const ParticipantsModelData& other) {
    if (this == &other) return *this;
    setUserId(other.d->userId);
    setDisplayName(other.d->displayName);
    setHeadColor(other.d->headColor);
    setTerminalType(other.d->terminalType);
    setUserRight(other.d->userRight);
    setDataState(other.d->dataState);
    setWbMarkRight(other.d->wbMarkRight);
    setAudioState(other.d->audioState);
    setVideoState(other.d->videoState);
    setHasAudioDevice(other.d->hasAudioDevice);
    setHasVideoDevice(other.d->hasVideoDevice);
    return *this;
}

ParticipantsModelData::~ParticipantsModelData() = default;

// The getters return copies, so a caller cannot change a value past its setter and signal.
qulonglong ParticipantsModelData::userId() const { return d->userId; }
QString ParticipantsModelData::displayName() const { return d->displayName; }
QString ParticipantsModelData::headColor() const { return d->headColor; }
uchar ParticipantsModelData::terminalType() const { return d->terminalType; }
uchar ParticipantsModelData::userRight() const { return d->userRight; }
uchar ParticipantsModelData::dataState() const { return d->dataState; }
uchar ParticipantsModelData::wbMarkRight() const { return d->wbMarkRight; }
uchar ParticipantsModelData::audioState() const { return d->audioState; }
uchar ParticipantsModelData::videoState() const { return d->videoState; }
bool ParticipantsModelData::hasAudioDevice() const { return d->hasAudioDevice; }
bool ParticipantsModelData::hasVideoDevice() const { return d->hasVideoDevice; }

// An equal value ends here, which keeps two properties bound to each other from signalling in
// circles. The value is stored before the signal, so a slot that reads the property back gets the
// new one; the setters below keep the same order.
void ParticipantsModelData::setUserId(qulonglong value) {
    if (d->userId == value) return;
    d->userId = value;
    emit userIdChanged(value);
}

void ParticipantsModelData::setDisplayName(const QString& value) {
    if (d->displayName == value) return;
    d->displayName = value;
    emit displayNameChanged(value);
}

void ParticipantsModelData::setHeadColor(const QString& value) {
    if (d->headColor == value) return;
    d->headColor = value;
    emit headColorChanged(value);
}

void ParticipantsModelData::setTerminalType(uchar value) {
    if (d->terminalType == value) return;
    d->terminalType = value;
    emit terminalTypeChanged(value);
}

void ParticipantsModelData::setUserRight(uchar value) {
    if (d->userRight == value) return;
    d->userRight = value;
    emit userRightChanged(value);
}

void ParticipantsModelData::setDataState(uchar value) {
    if (d->dataState == value) return;
    d->dataState = value;
    emit dataStateChanged(value);
}

void ParticipantsModelData::setWbMarkRight(uchar value) {
    if (d->wbMarkRight == value) return;
    d->wbMarkRight = value;
    emit wbMarkRightChanged(value);
}

void ParticipantsModelData::setAudioState(uchar value) {
    if (d->audioState == value) return;
    d->audioState = value;
    emit audioStateChanged(value);
}

void ParticipantsModelData::setVideoState(uchar value) {
    if (d->videoState == value) return;
    d->videoState = value;
    emit videoStateChanged(value);
}

void ParticipantsModelData::setHasAudioDevice(bool value) {
    if (d->hasAudioDevice == value) return;
    d->hasAudioDevice = value;
    emit hasAudioDeviceChanged(value);
}

void ParticipantsModelData::setHasVideoDevice(bool value) {
    if (d->hasVideoDevice == value) return;
    d->hasVideoDevice = value;
    emit hasVideoDeviceChanged(value);
}
