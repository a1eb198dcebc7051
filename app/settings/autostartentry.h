// AutostartEntry: the desktop's autostart entry that starts the program at
// sign-in: "$XDG_CONFIG_HOME/autostart/<name>.desktop", whose Exec line is
// the program's own path, quoted. The name is the client configuration's
// product name and must be a plain file name ([A-Za-z0-9._-], not "." or
// "..").
//
// Thread: any; touches only the entry's file.
#pragma once

#include <QString>

class AutostartEntry {
public:
    static bool isValidName(const QString& name);
    // Empty for an invalid name.
    static QString filePath(const QString& name);
    // The Exec value that runs `program` with no arguments; empty when the
    // path cannot be written in an entry (empty, not absolute, a line break).
    static QString execValue(const QString& program);
    // The whole entry's text; empty when execValue is.
    static QString entryText(const QString& name, const QString& program);

    // Writes the entry (whole or not at all); false when the name or path is
    // refused or the file could not be written.
    static bool install(const QString& name, const QString& program);
    // Removes the entry; true when it is gone afterwards (also when it never
    // existed); false for an invalid name.
    static bool uninstall(const QString& name);
};
