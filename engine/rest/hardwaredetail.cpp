/*
 * Describes one hardware item as a QObject with a type, id, name and timestamp. Setters ignore an
 * equal value and otherwise store before they signal; assignment uses them, so observers of the
 * target hear about exactly the values that differ.
 */
#include "rest/hardwaredetail.h"

struct HardwareDetail::Data {
    HardwareType type = UnKnow;
    int id = 0;
    QString name;
    qlonglong addTimestamp = 0;
};

HardwareDetail::HardwareDetail(QObject* parent) : QObject(parent), m_d(new Data) {}

// Copies the values straight into a new Data, with no signals; parent and connections stay with
// the source, as QObject does not copy them.
HardwareDetail::HardwareDetail(const HardwareDetail& other) : QObject(nullptr), m_d(new Data(*other.m_d)) {}

HardwareDetail& HardwareDetail::operator=(const HardwareDetail& other) {
    if (this == &other) return *this;
    // Applied in sequence, so a slot on hardwareTypeChanged still reads the old id, name and
    // timestamp.
    setHardwareType(other.m_d->type);
    setHardwareId(other.m_d->id);
    setHardwareName(other.m_d->name);
    setAddTimestamp(other.m_d->addTimestamp);
    return *this;
}

HardwareDetail::~HardwareDetail() = default;

HardwareDetail::HardwareType HardwareDetail::hardwareType() const { return m_d->type; }
int HardwareDetail::hardwareId() const { return m_d->id; }
const QString& HardwareDetail::hardwareName() const { return m_d->name; }
qlonglong HardwareDetail::addTimestamp() const { return m_d->addTimestamp; }

void HardwareDetail::setHardwareType(HardwareType hardwareType) {
    if (m_d->type == hardwareType) return;
    m_d->type = hardwareType;
    emit hardwareTypeChanged(hardwareType);
}

void HardwareDetail::setHardwareId(int hardwareId) {
    if (m_d->id == hardwareId) return;
    m_d->id = hardwareId;
    emit hardwareIdChanged(hardwareId);
}

void HardwareDetail::setHardwareName(const QString& hardwareName) {
    if (m_d->name == hardwareName) return;
    m_d->name = hardwareName;
    emit hardwareNameChanged(hardwareName);
}

void HardwareDetail::setAddTimestamp(qlonglong addTimestamp) {
    if (m_d->addTimestamp == addTimestamp) return;
    m_d->addTimestamp = addTimestamp;
    emit addTimestampChanged(addTimestamp);
}
