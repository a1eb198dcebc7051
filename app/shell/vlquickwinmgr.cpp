#include "shell/vlquickwinmgr.h"

#include <QDebug>
#include <QQmlApplicationEngine>

#include "shell/logcategories.h"

namespace {
QQmlApplicationEngine* g_engine = nullptr;
}

VlQuickWinMgr::VlQuickWinMgr(QObject* parent) : QObject(parent) {}

VlQuickWinMgr::~VlQuickWinMgr() = default;

QQmlApplicationEngine* VlQuickWinMgr::engine() { return g_engine; }

void VlQuickWinMgr::setEngine(QQmlApplicationEngine* engine) { g_engine = engine; }

void VlQuickWinMgr::setShowState(bool bol) {
    m_showState = bol;
    if (bol) {
        onShown();
    } else {
        onHidden();
    }
}

void VlQuickWinMgr::close() { emit signalClose(); }

void VlQuickWinMgr::immediateClose() { emit signalImmediateClose(); }

void VlQuickWinMgr::minimize() { emit signalMinimize(); }

void VlQuickWinMgr::normal() { emit signalNormal(); }

void VlQuickWinMgr::disVisible() { emit signalDisVisible(); }

void VlQuickWinMgr::visible() { emit signalVisible(); }

void VlQuickWinMgr::destroyWin() { emit signalDestroy(); }

void VlQuickWinMgr::onHidden() {}

void VlQuickWinMgr::onShown() {}

void VlQuickWinMgr::show() {
    // The one try to load counts only when there was an engine to load into:
    // a show before the engine exists must not keep the window from ever
    // opening.
    if (!m_created && engine() != nullptr) {
        // A show state set while no document existed was seen by nobody:
        // the new document is opened, not merely activated.
        m_showState = false;
        m_created = true;
        createWindow();
    }
    if (m_placeholder) {
        qCDebug(lcShell) << "window without content stays closed:" << metaObject()->className();
        return;
    }
    if (m_showState) {
        emit signalActive();
        return;
    }
    m_showState = true;
    emit signalShow();
}

bool VlQuickWinMgr::loadDocument(const QUrl& url) {
    QQmlApplicationEngine* target = engine();
    if (target == nullptr) return false;
    const int before = target->rootObjects().size();
    target->load(url);
    if (target->rootObjects().size() == before) {
        qCWarning(lcShell) << "window document did not load:" << url.toString();
        return false;
    }
    // A window whose content is not built yet says so; it is never shown.
    m_placeholder = target->rootObjects().last()->property("placeholder").toBool();
    return true;
}
