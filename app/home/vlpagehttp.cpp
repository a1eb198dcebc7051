#include "home/vlpagehttp.h"

#include "rest/meetingdetailhttpapiaction.h"

VlPageHttp::VlPageHttp(QObject* parent) : VlHomeHttp(parent) {}

VlPageHttp::~VlPageHttp() = default;

void VlPageHttp::setPaging(const MeetingGetHttpApiResponse& reply) {
    m_paging.pageNo = reply.pageNo;
    m_paging.pageSize = reply.pageSize;
    m_paging.dataTotal = reply.dataTotal;
    m_paging.pageTotal = reply.pageTotal;
    m_paging.prevPage = reply.prevPage;
    m_paging.nextPage = reply.nextPage;
}

void VlPageHttp::onResult(int nResult, const QVariant& param, const QVariant& /*response*/, const QString& /*keyCode*/,
                          quint64 /*requestId*/) {
    emit httpApiActionResult(nResult, param);
}
