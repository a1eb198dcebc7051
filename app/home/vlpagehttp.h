// VlPageHttp: base of the paged "/cli/meeting/get" wrappers (attendees,
// invited users, chat messages of one meeting). Keeps the paging record that
// its owner updates from each good reply.
//
// Thread: the UI thread; the engine calls OnHttpApiActionResult on a worker.
#pragma once

#include "home/vlmeetinglisthttp.h"
#include "im/vlhomehttp.h"

struct MeetingGetHttpApiResponse;

class VlPageHttp : public VlHomeHttp {
    Q_OBJECT
public:
    explicit VlPageHttp(QObject* parent = nullptr);
    ~VlPageHttp() override;

    virtual bool request(int page) = 0;
    // Copies the reply's paging values into the record.
    virtual void setPaging(const MeetingGetHttpApiResponse& reply);
    const VlPaging& paging() const { return m_paging; }

signals:
    void httpApiActionResult(int nResult, QVariant varInfo);

protected:
    void onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                  quint64 requestId) override;
    VlPaging m_paging;
};
