/*
 * Runs the staged update on the worker thread and keeps its result for succeeded().
 */
#include "cupdateclientthread.h"

#include <QFile>

#include "stagedupdate.h"

void CUpdateClientThread::run() {
    StagedUpdate update(QFile::encodeName(m_searchPath).toStdString());
    m_succeeded.store(update.run());
}
