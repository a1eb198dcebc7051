/*
 * Holds the poll number and launcher's name that the tip's QML shows, in one shared manager made
 * by createInstance. Until then, and after destroyInstance, getInstance gives null, so callers
 * check it.
 */
#include "panels/qml/pollstipswinmgr.h"

namespace {
PollsTipsWinMgr* g_instance = nullptr;
}

PollsTipsWinMgr* PollsTipsWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new PollsTipsWinMgr;
    return g_instance;
}

PollsTipsWinMgr* PollsTipsWinMgr::getInstance() { return g_instance; }

void PollsTipsWinMgr::destroyInstance() {
    delete g_instance;
    // Cleared so that a later createInstance builds a new manager instead of returning the deleted
    // one.
    g_instance = nullptr;
}

PollsTipsWinMgr::PollsTipsWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

PollsTipsWinMgr::~PollsTipsWinMgr() = default;

void PollsTipsWinMgr::createWindow() {
    loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Polls/Polls/PollTipsWin.qml")));
}

void PollsTipsWinMgr::setContent(const QString& content) {
    m_content = content;
    emit contentChanged(content);
}

void PollsTipsWinMgr::setPollId(int id) {
    m_pollId = id;
    emit pollIdChanged(id);
}
