// R7DeviceTable: the Bramble devices each account has used (table r7device of
// the shipped database's copy), newest first.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <QVector>

struct R7DeviceRow {
    qint64 id = 0;    // row key; larger is newer
    qint64 r7id = 0;  // the device
};

class R7DeviceTable {
public:
    static R7DeviceTable* getInstance();

    // The account's rows, newest first; rows whose numbers are damaged are
    // skipped.
    bool devices(const QString& username, QVector<R7DeviceRow>& out);
    bool addDevice(const QString& username, qint64 r7id);
    // Removes the device for every account.
    bool removeDevice(qint64 r7id);

private:
    R7DeviceTable() = default;
};
