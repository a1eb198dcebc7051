// Saving the shown whiteboard board as a TIFF picture: the folder
// <data folder>/WB, the file name new1_yyyyMMddHHmmss.tiff (a taken name
// gets "_2", "_3", ... and is claimed at once, so two saves in the same
// second never share a file), and the whiteboard's own save. Failures are
// reported, never shown as saved.
//
// Thread: the UI thread (the save is the whiteboard's, on its thread).
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <string>

namespace WhiteboardSave {

// Saves the board to the path in TIFF (the whiteboard's format 3); negative
// on failure.
using BoardSaver = std::function<long(const std::u16string& path)>;

struct Result {
    bool saved = false;
    QString path;  // the claimed file; empty when none could be claimed
    QString name;  // the part after "new1_", without ".tiff": the stamp and any "_N"
};

// `dataFolder` is the per-user data folder; `now` the local time.
Result save(const QString& dataFolder, const QDateTime& now, const BoardSaver& saveBoard);
// The same with the file name <prefix>yyyyMMddHHmmss.tiff; Result::name is
// the part after the prefix. The prefix is used as given: pass it through
// fileNamePart when it comes from a text.
Result save(const QString& dataFolder, const QString& prefix, const QDateTime& now, const BoardSaver& saveBoard);

// `text` made safe as part of one file name: path separators and control
// characters become "_".
QString fileNamePart(const QString& text);

}  // namespace WhiteboardSave
