/*
 * Saves the whiteboard as a time-stamped TIFF in the WB folder. The name is claimed first, the
 * caller's BoardSaver then writes to that path, and the outcome is checked on disk.
 */
#include "tools/whiteboardsave.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/filesave.h"
#include "shell/logcategories.h"

namespace WhiteboardSave {

namespace {
constexpr int kTiffFormat = 3;
const char kPrefix[] = "new1_";
}  // namespace

Result save(const QString& dataFolder, const QDateTime& now, const BoardSaver& saveBoard) {
    return save(dataFolder, QLatin1String(kPrefix), now, saveBoard);
}

// Turns "a/b\c" into "a_b_c", so the text cannot name another folder. save does not call this on
// its prefix; callers do it themselves.
QString fileNamePart(const QString& text) {
    QString part = text;
    for (QChar& c : part) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return part;
}

Result save(const QString& dataFolder, const QString& prefix, const QDateTime& now, const BoardSaver& saveBoard) {
    Result result;
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("WB"));
    // An empty dataFolder is refused, as WB would otherwise land under the current directory.
    if (dataFolder.isEmpty() || !QDir().mkpath(folder)) {
        qCWarning(lcMeeting) << "WhiteboardSave: the folder cannot be made:" << folder;
        return result;
    }
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString wanted = QDir(folder).filePath(prefix + stamp + QStringLiteral(".tiff"));
    const std::string claimed = platform::ClaimFreeFileName(QFile::encodeName(wanted).toStdString());
    if (claimed.empty()) {
        qCWarning(lcMeeting) << "WhiteboardSave: no free file name for" << wanted;
        return result;
    }
    // Taken from the claimed name, which may differ from the wanted one.
    result.path = QFile::decodeName(QByteArray::fromStdString(claimed));
    result.name = QFileInfo(result.path).completeBaseName().mid(prefix.size());
    const long code = saveBoard ? saveBoard(result.path.toStdU16String()) : -1;
    const QFileInfo written(result.path);
    // The claim may leave an empty file, so existence proves nothing; size counts too. Without a
    // saver the code is -1 and the save fails.
    result.saved = code >= 0 && written.isFile() && written.size() > 0;
    if (!result.saved) {
        qCWarning(lcMeeting) << "WhiteboardSave: the whiteboard did not save" << result.path << "code" << code
                             << "format" << kTiffFormat;
        // The claimed, empty or partial file is not left behind.
        QFile::remove(result.path);
    }
    return result;
}

}  // namespace WhiteboardSave
