/*
 * Keeps one hardware entry as a QObject that can also be copied like a value, with its fields in a
 * private object behind m_d. Each setter ignores an equal value, otherwise stores first and then
 * emits, so a slot that reads the property back already sees the new value.
 */
#include "rest/hardwaredetail.h"

class HardwareDetailPrivate {
public:
    HardwareDetail::HardwareType hardwareType = HardwareDetail::UnKnow;
    int hardwareId = 0;
    QString hardwareName;
    qlonglong addTimestamp = 0;
};

HardwareDetail::HardwareDetail(QObject* parent) : QObject(parent), m_d(std::make_unique<HardwareDetailPrivate>()) {
    // The change signal's argument type, by the name the signal declares.
    static const int registered = qRegisterMetaType<HardwareDetail::HardwareType>("HardwareDetail::HardwareType");
    (void)registered;
}

// The copy gets its own private data and starts without a parent; signal connections of the source
// are not carried over.
HardwareDetail::HardwareDetail(const HardwareDetail& other)
    : QObject(nullptr), m_d(std::make_unique<HardwareDetailPrivate>(*other.m_d)) {}

// Assigning through the setters makes the change signals fire, but only for fields that differ.
// The target keeps its own parent and connections.
HardwareDetail& HardwareDetail::operator=(const HardwareDetail& other) {
    if (this == &other) return *this;
    setHardwareType(other.hardwareType());
    setHardwareId(other.hardwareId());
    setHardwareName(other.hardwareName());
    setAddTimestamp(other.addTimestamp());
    return *this;
}

// Defined here because unique_ptr needs the complete HardwareDetailPrivate type to delete it.
HardwareDetail::~HardwareDetail() = default;

HardwareDetail::HardwareType HardwareDetail::hardwareType() const { return m_d->hardwareType; }
int HardwareDetail::hardwareId() const { return m_d->hardwareId; }
const QString& HardwareDetail::hardwareName() const { return m_d->hardwareName; }
qlonglong HardwareDetail::addTimestamp() const { return m_d->addTimestamp; }

void HardwareDetail::setHardwareType(HardwareType hardwareType) {
    if (m_d->hardwareType == hardwareType) return;
    m_d->hardwareType = hardwareType;
    emit hardwareTypeChanged(hardwareType);
}

void HardwareDetail::setHardwareId(int hardwareId) {
    if (m_d->hardwareId == hardwareId) return;
    m_d->hardwareId = hardwareId;
    emit hardwareIdChanged(hardwareId);
}

void HardwareDetail::setHardwareName(const QString& hardwareName) {
    if (m_d->hardwareName == hardwareName) return;
    m_d->hardwareName = hardwareName;
    emit hardwareNameChanged(hardwareName);
}

void HardwareDetail::setAddTimestamp(qlonglong addTimestamp) {
    if (m_d->addTimestamp == addTimestamp) return;
    m_d->addTimestamp = addTimestamp;
    emit addTimestampChanged(addTimestamp);
}
