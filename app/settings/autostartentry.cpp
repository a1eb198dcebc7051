/*
 * Builds, writes and removes the desktop file that starts a program at sign-in. Text flows from
 * execValue() through entryText() to install(), and filePath() gives install() and uninstall() the
 * same location for a name. An empty string is the refusal signal between these steps, so a bad
 * name or program path ends in false before the disk is touched. No state is kept between calls.
 */
#include "settings/autostartentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

bool AutostartEntry::isValidName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
    // The pattern lets dots through, so the two directory names need their own tests.
    return name != QLatin1String(".") && name != QLatin1String("..") && pattern.match(name).hasMatch();
}

QString AutostartEntry::filePath(const QString& name) {
    if (!isValidName(name)) return {};
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") +
           name + QStringLiteral(".desktop");
}

// The desktop entry rules: inside double quotes a backslash, double quote,
// back quote and dollar sign take a backslash; field codes start with "%",
// which is doubled; then the value as a whole doubles every backslash.
QString AutostartEntry::execValue(const QString& program) {
    if (program.isEmpty() || !QDir::isAbsolutePath(program)) return {};
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c.category() == QChar::Other_Control) return {};
        // Example: /a$b becomes "/a\$b" here, and the final replace turns that into "/a\\$b". A
        // backslash in the path ends up as four.
        if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Must come last, because it also has to double the backslashes added in the loop.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

QString AutostartEntry::entryText(const QString& name, const QString& program) {
    const QString exec = execValue(program);
    if (exec.isEmpty() || !isValidName(name)) return {};
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name + QStringLiteral("\nExec=") + exec +
           QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
}

bool AutostartEntry::install(const QString& name, const QString& program) {
    const QString text = entryText(name, program);
    const QString path = filePath(name);
    if (text.isEmpty() || path.isEmpty()) return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
    // before that leaves an earlier entry intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool AutostartEntry::uninstall(const QString& name) {
    const QString path = filePath(name);
    if (path.isEmpty()) return false;
    // exists() follows links and is false for a dangling one, hence the second test: such a link
    // is still removed.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    return QFile::remove(path);
}
