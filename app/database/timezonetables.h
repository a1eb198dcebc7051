// The time-zone tables: IANA ids of the zones the system offers. Until the
// shipped database lands, zone keys are IANA ids and the tables are the
// system's own zone list. Safe from any thread once filled.
#pragma once

#include <QString>

// Fills the set of available zone ids; called once at start-up (the first
// query fills it too).
void loadAvailableTimeZoneIds();
bool isAvailableTimeZoneId(const QString& ianaId);
// "Europe/London".
QString defaultIanaTimeZoneId();
// The IANA id of a key of the zone tables; "" when unknown.
QString ianaIdForTimeZone(const QString& key);
// The system zone's IANA id; "" when unknown.
QString currentIanaTimeZoneId();
