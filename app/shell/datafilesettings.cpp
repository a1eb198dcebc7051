/*
 * Applies two independent environment settings, a data folder and a data-file key, to the core
 * configuration. Each is checked first; an unusable one is logged and leaves the configuration
 * untouched for that setting. The returned Result tells the caller which of the two took effect.
 */
#include "shell/datafilesettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <string>

#include "base/filekeytext.h"
#include "config/confconfig.h"
#include "shell/logcategories.h"

const char* const DataFileSettings::kFolderVariable = "VELMORA_DATA_FOLDER";
const char* const DataFileSettings::kKeyVariable = "VELMORA_DATA_FILE_KEY";

DataFileSettings::Result DataFileSettings::apply(CConfConfig& config, const QProcessEnvironment& environment) {
    Result result;
    const QString folder = environment.value(QString::fromLatin1(kFolderVariable));
    // An unset variable reads as an empty string, so one set to nothing counts as unset and gives
    // no warning.
    if (!folder.isEmpty()) {
        const QFileInfo info(folder);
        if (!info.exists() || !info.isDir()) {
            qCWarning(lcShell).noquote() << kFolderVariable << "names" << folder
                                         << "which is not a folder; the data files are read from the program folder";
        } else {
            // The core joins the folder and the file name as they stand.
            QString path = QDir::cleanPath(info.absoluteFilePath());
            // cleanPath drops a trailing slash, so it is put back: "/srv/data/" becomes
            // "/srv/data" and then "/srv/data/" again. The root "/" keeps its slash and gets no
            // second one.
            if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
            config.SetDataFileFolder(path.toStdU16String());
            result.folderApplied = true;
            qCInfo(lcShell).noquote() << "data files from" << path;
        }
    }

    const QString keyPath = environment.value(QString::fromLatin1(kKeyVariable));
    if (!keyPath.isEmpty()) {
        GRAINLIB::FileCipherKey key;
        std::string error;
        if (!GRAINLIB::ReadPublicFileKey(keyPath.toStdString(), &key, &error)) {
            qCWarning(lcShell).noquote() << kKeyVariable << "ignored:" << QString::fromStdString(error)
                                         << "; the data files are opened with the built-in key";
        } else {
            config.SetDataFileKey(&key);
            result.keyApplied = true;
            qCInfo(lcShell).noquote() << "data-file key from" << keyPath;
        }
    }
    return result;
}
