// StartRunThread: removes installers that earlier update downloads left in
// the application data folder ("*.run", "*.exe", "*.dmg" in any letter
// case; plain files only: no folders, links, hidden files or sub-folders).
#pragma once

#include <QString>
#include <QThread>

class StartRunThread : public QThread {
    Q_OBJECT
public:
    explicit StartRunThread(QObject* parent = nullptr);
    // The folder to clean; the application data location by default.
    void setFolder(const QString& folder) { m_folder = folder; }

protected:
    void run() override;

private:
    QString m_folder;
};
