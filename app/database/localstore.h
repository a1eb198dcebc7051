// LocalStore: what the three SQLite stores share: the data folder, owner-only
// permissions, health checks of a file before use, moving a damaged file
// aside, schema steps under PRAGMA user_version and checked reads of numbers.
//
// Thread: the UI thread (Qt Sql connections are used where they were opened).
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class LocalStore {
public:
    enum class Health { Good, Damaged, Busy };

    // The stores' folder: the documents folder + "/Velmora/database", else the
    // application-data location + "/database". With create, missing folders
    // are made (owner-only); "" when no folder can be had.
    static QString folder(bool create);
    // Owner read and write only.
    static void restrictFile(const QString& path);
    // Renames path to "<path>.damaged-<UTC time>" and returns the new name
    // ("" when the rename failed). Nothing is deleted.
    static QString moveAside(const QString& path);

    // Adds (or reuses) the named QSQLITE connection on path with a short busy
    // time-out: the UI thread never waits long on a lock.
    static QSqlDatabase connect(const QString& name, const QString& path);
    // Closes the connection and removes it from Qt's registry.
    static void disconnect(const QString& name);

    // quick_check plus: each table of columns that exists has those columns;
    // a locked or busy file is Busy, never Damaged.
    struct TableShape {
        QString table;
        QStringList columns;
        bool required;
    };
    static Health check(QSqlDatabase& db, const std::vector<TableShape>& shapes, QString* why);
    static bool hasTable(QSqlDatabase& db, const QString& table);
    static bool isBusyError(const QSqlError& e);

    static int userVersion(QSqlDatabase& db);
    // Runs each step whose number is above the file's user_version in its own
    // transaction, setting user_version with it; a failed step is rolled back
    // and reported through why. Steps are numbered from 1.
    using Step = std::function<bool(QSqlDatabase&, QString* why)>;
    static bool upgrade(QSqlDatabase& db, const std::vector<Step>& steps, QString* why);
    // Runs body inside one transaction: committed when it returns true,
    // rolled back otherwise.
    static bool inTransaction(QSqlDatabase& db, const std::function<bool()>& body, QString* why);
    // Runs one statement text without values; why gets the error text.
    static bool exec(QSqlDatabase& db, const QString& sql, QString* why);

    // An integer stored as an integer; NULL, text and reals are refused.
    static bool toInt64(const QVariant& v, qint64& out);
    static bool toUInt64(const QVariant& v, quint64& out);
    // A number column that may be NULL or damaged: fallback then.
    static qint64 intOr(const QVariant& v, qint64 fallback);
    static QString text(const QVariant& v);
    // A text to bind: a null QString would bind SQL NULL, which the key and
    // NOT NULL columns must never get; it binds the empty text instead.
    static QVariant bindText(const QString& s);
};
