// Keeps the Qt messages logged while it lives (from any thread) and puts the
// previous handler back when it goes, also when a test stops early.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class QtMessageCapture {
public:
    enum Keep { AllMessages, WarningsOnly };

    explicit QtMessageCapture(Keep keep = AllMessages) {
        QMutexLocker lock(&mutex());
        store().clear();
        warningsOnly() = keep == WarningsOnly;
        m_previous = qInstallMessageHandler(&QtMessageCapture::keep);
    }
    ~QtMessageCapture() { qInstallMessageHandler(m_previous); }
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    // The messages so far that contain `part` (all of them for an empty part).
    QStringList lines(const QString& part = QString()) const {
        QMutexLocker lock(&mutex());
        return part.isEmpty() ? store() : store().filter(part);
    }
    QString all() const { return lines().join('\n'); }

private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& text) {
        QMutexLocker lock(&mutex());
        if (!warningsOnly() || type == QtWarningMsg) store() << text;
    }
    static bool& warningsOnly() {
        static bool only = false;
        return only;
    }
    static QStringList& store() {
        static QStringList lines;
        return lines;
    }
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    QtMessageHandler m_previous = nullptr;
};

}  // namespace testsupport
