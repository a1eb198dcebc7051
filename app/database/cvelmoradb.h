// CVelmoraDb: the one connection to the database shipped with the program.
// The shipped file (bin/database/velmora.db) is never written: the first open
// copies it into the stores' folder and opens the copy. A copy older than the
// shipped file gets its filled tables (emotion, time zones) refreshed, keeping
// the user's r7device, upgrade and meetingee rows. A damaged copy is moved
// aside and made again.
//
// Thread: the UI thread; every user of database() runs there.
#pragma once

#include <QSqlDatabase>
#include <QString>

class CVelmoraDb {
public:
    virtual ~CVelmoraDb();
    static CVelmoraDb* getInstance();

    // init(); opening an open store does nothing and returns true.
    bool open();
    bool init();
    // Closes the connection and removes it from Qt's registry.
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;

    // The copy in the stores' folder ("" before the first open).
    QString path() const { return m_path; }
    // The shipped file: the program's folder + "/database/velmora.db"; tests
    // point it elsewhere. An empty text means the default.
    static void setShippedPath(const QString& path);
    static QString shippedPath();

    static const char* connectionName() { return "velmora.db"; }

private:
    CVelmoraDb() = default;
    bool openCopy(bool retried);
    bool refreshFromShipped();

    QSqlDatabase m_db;
    QString m_path;
};
