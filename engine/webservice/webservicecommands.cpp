/*
 * Ties each web-service command class to one operation of the gSOAP service proxy. A command holds
 * its request in m_req and its reply in m_rsp; SendReq hands both to one shared helper, which
 * calls the operation and returns its status, so the reply is read from the command afterwards.
 * Clone gives the caller ownership of a new command made by CloneRequest, which is told the
 * request's fields through a list of member pointers. Each list carries either venderSign or
 * keyCode, never both. The proxy is borrowed for the one call and is not kept here.
 */
#include "webservice/webservicecommands.h"

#include "soapplServiceHttpBindingProxy.h"

namespace {

// Req and Rsp are deduced from the member pointer and again from the two arguments, so pairing an
// operation with another command's request or reply does not compile. Where the proxy overloads an
// operation's name, only the form taking just these two pointers matches.
template <typename Req, typename Rsp>
int CallOperation(plServiceHttpBindingProxy* proxy, int (plServiceHttpBindingProxy::*operation)(Req*, Rsp*), Req& req,
                  Rsp& rsp) {
    // Without a proxy nothing is sent and rsp stays as it was. The result -1 differs from gSOAP's
    // success value, 0, so a caller testing for 0 sees a failure.
    if (proxy == nullptr) return -1;
    return (proxy->*operation)(&req, &rsp);
}

}  // namespace

int CCMDRegUser::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::regUser, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDRegUser::Clone() const {
    using R = _ns1__regUser;
    // Keep this list in step with the request type: a field added there is not named to
    // CloneRequest until its pointer is added here. No reply field is listed.
    return CloneRequest(*this, &R::venderSign, &R::userName, &R::email, &R::mobile, &R::password, &R::firstName,
                        &R::lastName, &R::tel);
}

int CCMDLoginUser::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::loginUser, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDLoginUser::Clone() const {
    using R = _ns1__loginUser;
    return CloneRequest(*this, &R::venderSign, &R::loginName, &R::type, &R::password);
}

int CCMDAddRoom::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::addRoominfo, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDAddRoom::Clone() const {
    using R = _ns1__addRoominfo;
    return CloneRequest(*this, &R::roomName, &R::maxUserCount, &R::roomType, &R::startTime, &R::endTime, &R::keyCode);
}

int CCMDAddRoomV2::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::addRoominfoV2, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDAddRoomV2::Clone() const {
    using R = _ns1__addRoominfoV2;
    // The list is CCMDAddRoom's plus timeZoneCode. The two requests are separate types, so a field
    // added to both needs an entry in both lists.
    return CloneRequest(*this, &R::roomName, &R::maxUserCount, &R::roomType, &R::startTime, &R::endTime, &R::keyCode,
                        &R::timeZoneCode);
}

int CCMDUpdateRoom::SendReq(plServiceHttpBindingProxy* proxy) {
    // The service calls this operation editRoominfo; search for that name, not the class name,
    // when following the call into the proxy.
    return CallOperation(proxy, &plServiceHttpBindingProxy::editRoominfo, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDUpdateRoom::Clone() const {
    using R = _ns1__editRoominfo;
    return CloneRequest(*this, &R::loginRoomNo, &R::roomName, &R::maxUserCount, &R::roomType, &R::startTime,
                        &R::endTime, &R::status, &R::keyCode);
}

int CCMDDelRoom::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::delRoom, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDDelRoom::Clone() const {
    using R = _ns1__delRoom;
    return CloneRequest(*this, &R::loginRoomNo, &R::keyCode);
}

int CCMDGetRoomInfo::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::getRoominfo, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetRoomInfo::Clone() const {
    using R = _ns1__getRoominfo;
    return CloneRequest(*this, &R::loginRoomNo, &R::searchName, &R::roomType, &R::selectFields, &R::pageNo,
                        &R::pageSize, &R::keyCode);
}

int CCMDGetMyProduct::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::getMyProducts, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetMyProduct::Clone() const {
    using R = _ns1__getMyProducts;
    return CloneRequest(*this, &R::type, &R::status, &R::keyCode);
}

int CCMDReSendMail::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::resendMail, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDReSendMail::Clone() const {
    using R = _ns1__resendMail;
    // The field is userID here but userId in CCMDGetUserInviteContentV2; each spelling belongs to
    // its own request type and must match it exactly.
    return CloneRequest(*this, &R::venderSign, &R::userID);
}

int CCMDInviteMeeting::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::sendMails, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDInviteMeeting::Clone() const {
    using R = _ns1__sendMails;
    return CloneRequest(*this, &R::sendTo, &R::roomId, &R::subject, &R::information, &R::startTime, &R::sendTime,
                        &R::timeZone, &R::daylightSavingTime, &R::timeZoneInfo, &R::keyCode);
}

int CCMDThirdLoginUser::SendReq(plServiceHttpBindingProxy* proxy) {
    // Goes to syncThirdUser3, not to loginUser, and its request list names no password field.
    return CallOperation(proxy, &plServiceHttpBindingProxy::syncThirdUser3, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDThirdLoginUser::Clone() const {
    using R = _ns1__syncThirdUser3;
    return CloneRequest(*this, &R::venderSign, &R::userName, &R::firstName, &R::lastName, &R::type, &R::country,
                        &R::ip);
}

int CCMDGetUserInviteContentV2::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::getUserInviteContentV2, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetUserInviteContentV2::Clone() const {
    using R = _ns1__getUserInviteContentV2;
    return CloneRequest(*this, &R::venderSign, &R::email, &R::type, &R::userId);
}

int CCMDSendGeneralEmail::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::sendGeneralMail, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDSendGeneralEmail::Clone() const {
    using R = _ns1__sendGeneralMail;
    // paramJson is listed as one field like the others; nothing here parses it or checks that it
    // is well-formed JSON.
    return CloneRequest(*this, &R::sendTo, &R::type, &R::subject, &R::paramJson, &R::keyCode);
}

int CCMDGetClientVersion::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::getClientVersion, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetClientVersion::Clone() const {
    using R = _ns1__getClientVersion;
    return CloneRequest(*this, &R::clientType, &R::language, &R::versionBuildNum, &R::keyCode);
}

int CCMDGetDynamicTempContent::SendReq(plServiceHttpBindingProxy* proxy) {
    return CallOperation(proxy, &plServiceHttpBindingProxy::getDynamicTempContent, m_req, m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetDynamicTempContent::Clone() const {
    using R = _ns1__getDynamicTempContent;
    return CloneRequest(*this, &R::venderSign, &R::type, &R::paramJson);
}
