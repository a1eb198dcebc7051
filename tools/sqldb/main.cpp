// velmora-sqldb SQL-FILE DB-FILE: runs the statements of an SQL text (UTF-8,
// ";" outside quotes ends a statement, "--" starts a comment line) into a
// new SQLite file. Used at build time where the sqlite3 shell is missing.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>

namespace {

// Scans once, collecting characters in cur and cutting at each semicolon outside single quotes.
// "a; ;b" yields "a" and "b".
QStringList statements(const QString& text) {
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The quoted test keeps a "--" inside a string literal as data.
        if (!quoted && c == QLatin1Char('-') && i + 1 < text.size() && text[i + 1] == QLatin1Char('-')) {
            while (i < text.size() && text[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        // A doubled quote flips the flag twice, so in 'it''s; ok' the semicolon is still seen as
        // quoted and does not split.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty()) out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Picks up a last statement that has no closing semicolon.
    if (!cur.trimmed().isEmpty()) out << cur.trimmed();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object to exist before it loads the SQL driver plugin.
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-sqldb SQL-FILE DB-FILE\n");
        return 2;
    }
    QFile sql(QString::fromLocal8Bit(argv[1]));
    if (!sql.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString text = QString::fromUtf8(sql.readAll());
    int rc = 0;
    {
        // db lives in this inner block so that its handle is gone before removeDatabase() runs; Qt
        // warns if a connection is still in use then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sqldb"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[2]));
        if (!db.open()) {
            std::fprintf(stderr, "cannot open %s: %s\n", argv[2], qPrintable(db.lastError().text()));
            return 1;
        }
        for (const QString& s : statements(text)) {
            QSqlQuery q(db);
            if (!q.exec(s)) {
                // The first failure ends the run with exit code 1; nothing here rolls back the
                // statements that ran before it.
                std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(s.left(200)));
                rc = 1;
                break;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sqldb"));
    return rc;
}
