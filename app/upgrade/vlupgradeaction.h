// vlUpgradeAction: starts a version check and turns the relay's response
// codes into IUpgradeNotify calls (1 -> OnNeedUpdate(0, false), 2 ->
// (2, false), 3 -> (2, true), 4 -> OnNoNeedUpdate).
//
// Thread: the UI thread.
#pragma once

#include <QObject>

#include "actions/iaction.h"
#include "conference/confeventcallback.h"
#include "upgrade/vlclientupgrade.h"

class CConfEventSink;
class IUpgradeNotify;

class vlUpgradeAction : public QObject, public IConfEventCallback, public IAction {
    Q_OBJECT
public:
    explicit vlUpgradeAction(QObject* parent = nullptr);
    ~vlUpgradeAction() override;

    void setEventSink(CConfEventSink* sink) { m_sink = sink; }
    void setNotify(IUpgradeNotify* notify) { m_notify = notify; }
    vlClientUpgrade* query() { return &m_query; }

    void Cancel() override;
    void Done() override;
    int Excute() override;

private:
    void onResponse(int code);

    CConfEventSink* m_sink = nullptr;
    IUpgradeNotify* m_notify = nullptr;
    vlClientUpgrade m_query;
};
