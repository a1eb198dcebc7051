// Base of the authorised REST actions: sends the key pair of the record's
// choice, checks each reply once and renews the pair on "S06" (once per
// task). Runs on the REST workers like its base.
#pragma once

#include <rapidjson/document.h>

#include "rest/httpapiaction.h"

class UcHttpApiAction : public CHttpApiAction {
    Q_OBJECT
public:
    explicit UcHttpApiAction(QObject* parent = nullptr);
    ~UcHttpApiAction() override;

protected:
    QMultiMap<QString, QString> InitRequestHeaders(HttpApiParam* param) override;
    void ProcResponseData(int taskId, HttpApiParam* param, CBaseHttpRequest& request) override;
    // The parsed reply (null for an empty one); derived actions read "data" and report.
    virtual void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply);
    static int ResultCode(const rapidjson::Value& reply);
};
