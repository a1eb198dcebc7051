/*
 * Manages one heap object, null before createInstance and again after destroyInstance.
 * createWindow loads its document from a qrc path, so the compiled-in resources must be registered
 * by then.
 */
#include "qmlpanels/pollswinmgr.h"

namespace {
PollsWinMgr* g_instance = nullptr;
}

PollsWinMgr* PollsWinMgr::createInstance() {
    if (g_instance == nullptr) g_instance = new PollsWinMgr;
    return g_instance;
}

PollsWinMgr* PollsWinMgr::getInstance() { return g_instance; }

void PollsWinMgr::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

PollsWinMgr::PollsWinMgr(QObject* parent) : VlQuickWinMgr(parent) {}

PollsWinMgr::~PollsWinMgr() = default;

void PollsWinMgr::createWindow() { loadDocument(QUrl(QStringLiteral("qrc:/VlQml/VlQml/Polls/Polls/PollsWin.qml"))); }
