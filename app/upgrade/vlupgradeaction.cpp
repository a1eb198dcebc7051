/*
 * Passes the outcome of a version check to an IUpgradeNotify. Excute only starts the query; the
 * answer arrives later as a signal of the singletonReciver relay, which the constructor subscribes
 * to, and onResponse translates it.
 */
#include "upgrade/vlupgradeaction.h"

#include <QDebug>

#include "actions/iupgradenotify.h"
#include "conference/confeventsink.h"
#include "conference/iconfdatacontainer.h"
#include "shell/coreservices.h"
#include "shell/logcategories.h"
#include "shell/singletonreciver.h"

vlUpgradeAction::vlUpgradeAction(QObject* parent) : QObject(parent) {
    connect(singletonReciver::getInstance(), &singletonReciver::sgl_upGradeResponse, this,
            &vlUpgradeAction::onResponse);
}

vlUpgradeAction::~vlUpgradeAction() = default;

void vlUpgradeAction::Cancel() {
    if (IConfDataContainer* container = CoreServices::dataContainer()) container->CloseLoginSession();
    Done();
}

// The message to unregister from is asked of the sink itself, so no copy of it is kept here;
// without a sink nothing happens.
void vlUpgradeAction::Done() {
    if (m_sink == nullptr) return;
    GRAIN_NOTIFY notify{};
    m_sink->GetUpdateNotify(notify);
    m_sink->UnRegEventCallback(notify.message, this);
}

// Returns 1 when the check was started, which says nothing yet about its result, and 0 when it was
// not.
int vlUpgradeAction::Excute() {
    const bool started = m_query.start();
    if (!started) qCWarning(lcUpgrade) << "execute start update failed";
    return started ? 1 : 0;
}

void vlUpgradeAction::onResponse(int code) {
    if (m_notify == nullptr) return;
    switch (code) {
        case 1:
            m_notify->OnNeedUpdate(UPDATE_RESULT_CONNECTFAILED, false);
            break;
        case 2:
            m_notify->OnNeedUpdate(UPDATE_RESULT_ADVICEUPDATE, false);
            break;
        case 3:
            m_notify->OnNeedUpdate(UPDATE_RESULT_MUSTUPDATE, true);
            break;
        case 4:
            m_notify->OnNoNeedUpdate();
            break;
        default:
            qCDebug(lcUpgrade) << "UNKNOWN RESULT:" << code;
            break;
    }
}
