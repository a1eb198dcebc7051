/*
 * Forwards a result only if its keyCode equals the current one; others are dropped without a
 * signal. The request id plays no part.
 */
#include "home/vlmeetingstatehttp.h"

VlMeetingStateHttp::VlMeetingStateHttp(QObject* parent) : VlHomeHttp(parent) {}

VlMeetingStateHttp::~VlMeetingStateHttp() = default;

void VlMeetingStateHttp::onResult(int nResult, const QVariant& param, const QVariant& response, const QString& keyCode,
                                  quint64 /*requestId*/) {
    if (keyCode != currentKeyCode()) return;  // an earlier login's
    emit httpApiActionResult(nResult, param, response);
}
