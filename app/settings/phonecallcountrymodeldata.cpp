/*
 * Stores a country's code and name as a copyable QObject whose setters signal real changes only.
 */
#include "settings/phonecallcountrymodeldata.h"

PhoneCallCountryModelData::PhoneCallCountryModelData(QObject* parent) : QObject(parent) {}

// Copies the two strings but neither parent nor signal connections, so the new object's creator
// must manage its lifetime.
PhoneCallCountryModelData::PhoneCallCountryModelData(const PhoneCallCountryModelData& other)
    : QObject(nullptr), m_data(other.m_data) {}

PhoneCallCountryModelData& PhoneCallCountryModelData::operator=(const PhoneCallCountryModelData& other) {
    if (this != &other) {
        // Using the setters means listeners of the target hear only about fields that differ.
        setCountryCode(other.countryCode());
        setCountryName(other.countryName());
    }
    return *this;
}

PhoneCallCountryModelData::~PhoneCallCountryModelData() = default;

void PhoneCallCountryModelData::setCountryCode(const QString& countryCode) {
    if (m_data.first == countryCode) return;
    m_data.first = countryCode;
    emit countryCodeChanged(countryCode);
}

void PhoneCallCountryModelData::setCountryName(const QString& countryName) {
    if (m_data.second == countryName) return;
    m_data.second = countryName;
    emit countryNameChanged(countryName);
}
