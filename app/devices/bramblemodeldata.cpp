/*
 * Stores the row's values in a private object that each instance owns alone, so copies never share
 * state. Assignment and QML writes both pass through the setters, which signal only on a real
 * change; copy construction bypasses them.
 */
#include "devices/bramblemodeldata.h"

class BrambleModelDataPrivate {
public:
    int id = 0;
    QString name;
    // Held as a plain int and cast on reading, so a number outside BrambleStatus is kept as it
    // came.
    int status = 0;
    qlonglong addTimestamp = 0;
};

BrambleModelData::BrambleModelData(QObject* parent)
    : QObject(parent), m_d(std::make_unique<BrambleModelDataPrivate>()) {}

// QObject itself cannot be copied, so a fresh one is built and only the private values are
// duplicated.
BrambleModelData::BrambleModelData(const BrambleModelData& other)
    : QObject(nullptr), m_d(std::make_unique<BrambleModelDataPrivate>(*other.m_d)) {}

BrambleModelData& BrambleModelData::operator=(const BrambleModelData& other) {
    if (this == &other) return *this;
    setBrambleId(other.brambleId());
    setBrambleName(other.brambleName());
    setBrambleStatus(other.brambleStatus());
    setAddTimestamp(other.addTimestamp());
    return *this;
}

// Defined here because the unique_ptr needs the complete private class to delete it.
BrambleModelData::~BrambleModelData() = default;

int BrambleModelData::brambleId() const { return m_d->id; }
QString BrambleModelData::brambleName() const { return m_d->name; }
BrambleModelData::BrambleStatus BrambleModelData::brambleStatus() const {
    return static_cast<BrambleStatus>(m_d->status);
}
qlonglong BrambleModelData::addTimestamp() const { return m_d->addTimestamp; }

void BrambleModelData::setBrambleId(int brambleId) {
    if (m_d->id == brambleId) return;
    m_d->id = brambleId;
    emit brambleIdChanged(brambleId);
}

void BrambleModelData::setBrambleName(const QString& brambleName) {
    if (m_d->name == brambleName) return;
    m_d->name = brambleName;
    emit brambleNameChanged(brambleName);
}

void BrambleModelData::setBrambleStatus(BrambleStatus brambleStatus) {
    if (m_d->status == static_cast<int>(brambleStatus)) return;
    m_d->status = static_cast<int>(brambleStatus);
    emit brambleStatusChanged(brambleStatus);
}

void BrambleModelData::setAddTimestamp(qlonglong addTimestamp) {
    if (m_d->addTimestamp == addTimestamp) return;
    m_d->addTimestamp = addTimestamp;
    emit addTimestampChanged(addTimestamp);
}
