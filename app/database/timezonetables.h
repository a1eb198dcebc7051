// The time-zone functions: server zone codes, IANA ids and the machine's zone.
// The machine's zone is looked up by its Windows key name
// (QTimeZone::ianaIdToWindowsId of the system zone id) in the shipped tables;
// a zone they lack (UTC) takes the first of theirs with the same offsets.
//
// Thread: the UI thread, except the available-id set (any thread once filled).
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>
#include <functional>

// Fills the set of IANA ids the Qt backend knows; called once at start-up
// (the first isAvailableTimeZoneId fills it too).
void fillAvailableTimeZoneIds();
bool isAvailableTimeZoneId(const QString& ianaId);
// "Europe/London".
QString defaultIanaTimeZoneId();
// "085".
QString defaultTimeZoneCode();
// The server code of the machine's zone, else "085".
QString currentTimeZoneCode();
// The IANA id of the machine's zone per the tables, else "".
QString currentIanaTimeZoneId();
// The IANA id of a server code, else "".
QString ianaIdForTimeZone(const QString& code);
// The server code of an IANA id, else "".
QString timeZoneCodeForIanaId(const QString& ianaId);
// The machine's zone id; tests set another (an empty function restores it).
void setSystemTimeZoneIdProvider(std::function<QByteArray()> provider);

namespace GuiCommon {
// The zone of an IANA id the backend knows, else the default zone.
QTimeZone timeZoneById(const QString& ianaId);
// The zone of a server code, else the default zone.
QTimeZone timeZoneByCode(const QString& code);
// The zone the tables give for the machine's zone (currentIanaTimeZoneId),
// else the default zone.
QTimeZone systemTimeZone();
}  // namespace GuiCommon
