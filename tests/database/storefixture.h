// Shared set-up of the store tests: a clean stores' folder per case, the
// trace records captured, files made from SQL text, and login helpers.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "database/cvelmoradb.h"
#include "database/hardwaredb.h"
#include "database/imdatabase.h"
#include "database/localstore.h"
#include "database/timezonedata.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/shellservices.h"
#include "support/capturelogger.h"
#include "velmora_test_paths.h"

inline QString shippedDb() { return QString::fromStdString(testpaths::BinDir("/database/velmora.db")); }

// Runs statements into a new file at path (removed first).
inline void makeDb(const QString& path, const QStringList& statements) {
    QFile::remove(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString& s : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << " " << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// One value of one query on a file opened for the look.
inline QVariant peek(const QString& path, const QString& sql) {
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) v = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return v;
}

// Files left in the stores' folder whose names start with prefix.
inline QStringList filesLike(const QString& prefix) {
    return QDir(LocalStore::folder(false)).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Dirs);
}

// CTest runs the cases of this program side by side: each process gets a
// home of its own below the private one, before anything reads it.
inline void ownHomePerProcess() {
    static const bool done = [] {
        const QByteArray home = qgetenv("HOME") + "/p" + QByteArray::number(QCoreApplication::applicationPid());
        QDir().mkpath(QString::fromLocal8Bit(home));
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        return true;
    }();
    (void)done;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ownHomePerProcess();
        ShellServices::setTraceLoggerProvider([this] { return &m_log; });
        CVelmoraDb::getInstance()->close();
        CVelmoraDb::setShippedPath(QString());
        QDir(LocalStore::folder(false)).removeRecursively();
        LoginUserMgr::createInstance();
        ImDatabase::createInstance();
    }
    void TearDown() override {
        ImDatabase::destroyInstance();
        if (LoginUserMgr::getInstance()) LoginUserMgr::getInstance()->logout();
        LoginUserMgr::destroyInstance();
        HardwareDB::destroyInstance();
        CVelmoraDb::getInstance()->close();
        CVelmoraDb::setShippedPath(QString());
        TimeZoneData::reloadIfLoaded();
        ShellServices::setTraceLoggerProvider(nullptr);
    }
    void login(quint64 id) {
        LoginUser u;
        u.setUserId(id);
        u.setEmail(QStringLiteral("u%1@example.com").arg(id));
        LoginUserMgr::getInstance()->setLoginUser(u);
    }
    CaptureLogger m_log;
};
