#include "webservice/webservicecommands.h"

#include "soapplServiceHttpBindingProxy.h"

int CCMDRegUser::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->regUser(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDRegUser::Clone() const {
    auto clone = std::make_unique<CCMDRegUser>();
    clone->m_req.venderSign = clone->CopyCmdString(m_req.venderSign);
    clone->m_req.userName = clone->CopyCmdString(m_req.userName);
    clone->m_req.email = clone->CopyCmdString(m_req.email);
    clone->m_req.mobile = clone->CopyCmdString(m_req.mobile);
    clone->m_req.password = clone->CopyCmdString(m_req.password);
    clone->m_req.firstName = clone->CopyCmdString(m_req.firstName);
    clone->m_req.lastName = clone->CopyCmdString(m_req.lastName);
    clone->m_req.tel = clone->CopyCmdString(m_req.tel);
    clone->m_bClone = 1;
    return clone;
}

int CCMDLoginUser::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->loginUser(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDLoginUser::Clone() const {
    auto clone = std::make_unique<CCMDLoginUser>();
    clone->m_req.venderSign = clone->CopyCmdString(m_req.venderSign);
    clone->m_req.loginName = clone->CopyCmdString(m_req.loginName);
    clone->m_req.type = clone->CopyCmdString(m_req.type);
    clone->m_req.password = clone->CopyCmdString(m_req.password);
    clone->m_bClone = 1;
    return clone;
}

int CCMDAddRoom::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->addRoominfo(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDAddRoom::Clone() const {
    auto clone = std::make_unique<CCMDAddRoom>();
    clone->m_req.roomName = clone->CopyCmdString(m_req.roomName);
    clone->m_req.maxUserCount = m_req.maxUserCount;
    clone->m_req.roomType = clone->CopyCmdString(m_req.roomType);
    clone->m_req.startTime = clone->CopyCmdString(m_req.startTime);
    clone->m_req.endTime = clone->CopyCmdString(m_req.endTime);
    clone->m_req.keyCode = clone->CopyCmdString(m_req.keyCode);
    clone->m_bClone = 1;
    return clone;
}

int CCMDAddRoomV2::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->addRoominfoV2(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDAddRoomV2::Clone() const {
    auto clone = std::make_unique<CCMDAddRoomV2>();
    clone->m_req.roomName = clone->CopyCmdString(m_req.roomName);
    clone->m_req.maxUserCount = m_req.maxUserCount;
    clone->m_req.roomType = clone->CopyCmdString(m_req.roomType);
    clone->m_req.startTime = clone->CopyCmdString(m_req.startTime);
    clone->m_req.endTime = clone->CopyCmdString(m_req.endTime);
    clone->m_req.keyCode = clone->CopyCmdString(m_req.keyCode);
    clone->m_req.timeZoneCode = clone->CopyCmdString(m_req.timeZoneCode);
    clone->m_bClone = 1;
    return clone;
}

int CCMDUpdateRoom::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->editRoominfo(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDUpdateRoom::Clone() const {
    auto clone = std::make_unique<CCMDUpdateRoom>();
    clone->m_req.loginRoomNo = m_req.loginRoomNo;
    clone->m_req.roomName = clone->CopyCmdString(m_req.roomName);
    clone->m_req.maxUserCount = m_req.maxUserCount;
    clone->m_req.roomType = clone->CopyCmdString(m_req.roomType);
    clone->m_req.startTime = clone->CopyCmdString(m_req.startTime);
    clone->m_req.endTime = clone->CopyCmdString(m_req.endTime);
    clone->m_req.status = clone->CopyCmdString(m_req.status);
    clone->m_req.keyCode = clone->CopyCmdString(m_req.keyCode);
    clone->m_bClone = 1;
    return clone;
}

int CCMDDelRoom::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->delRoom(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDDelRoom::Clone() const {
    auto clone = std::make_unique<CCMDDelRoom>();
    clone->m_req.loginRoomNo = m_req.loginRoomNo;
    clone->m_req.keyCode = clone->CopyCmdString(m_req.keyCode);
    clone->m_bClone = 1;
    return clone;
}

int CCMDGetRoomInfo::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->getRoominfo(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetRoomInfo::Clone() const {
    auto clone = std::make_unique<CCMDGetRoomInfo>();
    clone->m_req.loginRoomNo = m_req.loginRoomNo;
    clone->m_req.searchName = clone->CopyCmdString(m_req.searchName);
    clone->m_req.roomType = clone->CopyCmdString(m_req.roomType);
    clone->m_req.selectFields = clone->CopyCmdString(m_req.selectFields);
    clone->m_req.pageNo = m_req.pageNo;
    clone->m_req.pageSize = m_req.pageSize;
    clone->m_req.keyCode = clone->CopyCmdString(m_req.keyCode);
    clone->m_bClone = 1;
    return clone;
}

int CCMDGetMyProduct::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->getMyProducts(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetMyProduct::Clone() const {
    auto clone = std::make_unique<CCMDGetMyProduct>();
    clone->m_req.type = clone->CopyCmdString(m_req.type);
    clone->m_req.status = clone->CopyCmdString(m_req.status);
    clone->m_req.keyCode = clone->CopyCmdString(m_req.keyCode);
    clone->m_bClone = 1;
    return clone;
}

int CCMDReSendMail::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->resendMail(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDReSendMail::Clone() const {
    auto clone = std::make_unique<CCMDReSendMail>();
    clone->m_req.venderSign = clone->CopyCmdString(m_req.venderSign);
    clone->m_req.userID = m_req.userID;
    clone->m_bClone = 1;
    return clone;
}

int CCMDInviteMeeting::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->sendMails(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDInviteMeeting::Clone() const {
    auto clone = std::make_unique<CCMDInviteMeeting>();
    clone->m_req.sendTo = clone->CopyCmdString(m_req.sendTo);
    clone->m_req.roomId = m_req.roomId;
    clone->m_req.subject = clone->CopyCmdString(m_req.subject);
    clone->m_req.information = clone->CopyCmdString(m_req.information);
    clone->m_req.startTime = clone->CopyCmdString(m_req.startTime);
    clone->m_req.sendTime = clone->CopyCmdString(m_req.sendTime);
    clone->m_req.timeZone = m_req.timeZone;
    clone->m_req.daylightSavingTime = m_req.daylightSavingTime;
    clone->m_req.timeZoneInfo = clone->CopyCmdString(m_req.timeZoneInfo);
    clone->m_req.keyCode = clone->CopyCmdString(m_req.keyCode);
    clone->m_bClone = 1;
    return clone;
}

int CCMDThirdLoginUser::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->syncThirdUser3(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDThirdLoginUser::Clone() const {
    auto clone = std::make_unique<CCMDThirdLoginUser>();
    clone->m_req.venderSign = clone->CopyCmdString(m_req.venderSign);
    clone->m_req.userName = clone->CopyCmdString(m_req.userName);
    clone->m_req.firstName = clone->CopyCmdString(m_req.firstName);
    clone->m_req.lastName = clone->CopyCmdString(m_req.lastName);
    clone->m_req.type = clone->CopyCmdString(m_req.type);
    clone->m_req.country = clone->CopyCmdString(m_req.country);
    clone->m_req.ip = clone->CopyCmdString(m_req.ip);
    clone->m_bClone = 1;
    return clone;
}

int CCMDGetUserInviteContentV2::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->getUserInviteContentV2(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetUserInviteContentV2::Clone() const {
    auto clone = std::make_unique<CCMDGetUserInviteContentV2>();
    clone->m_req.venderSign = clone->CopyCmdString(m_req.venderSign);
    clone->m_req.email = clone->CopyCmdString(m_req.email);
    clone->m_req.type = clone->CopyCmdString(m_req.type);
    clone->m_req.userId = clone->CopyCmdString(m_req.userId);
    clone->m_bClone = 1;
    return clone;
}

int CCMDSendGeneralEmail::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->sendGeneralMail(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDSendGeneralEmail::Clone() const {
    auto clone = std::make_unique<CCMDSendGeneralEmail>();
    clone->m_req.sendTo = clone->CopyCmdString(m_req.sendTo);
    clone->m_req.type = clone->CopyCmdString(m_req.type);
    clone->m_req.subject = clone->CopyCmdString(m_req.subject);
    clone->m_req.paramJson = clone->CopyCmdString(m_req.paramJson);
    clone->m_req.keyCode = clone->CopyCmdString(m_req.keyCode);
    clone->m_bClone = 1;
    return clone;
}

int CCMDGetClientVersion::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->getClientVersion(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetClientVersion::Clone() const {
    auto clone = std::make_unique<CCMDGetClientVersion>();
    clone->m_req.clientType = m_req.clientType;
    clone->m_req.language = clone->CopyCmdString(m_req.language);
    clone->m_req.versionBuildNum = m_req.versionBuildNum;
    clone->m_req.keyCode = clone->CopyCmdString(m_req.keyCode);
    clone->m_bClone = 1;
    return clone;
}

int CCMDGetDynamicTempContent::SendReq(plServiceHttpBindingProxy* proxy) {
    if (proxy == nullptr) return -1;
    return proxy->getDynamicTempContent(&m_req, &m_rsp);
}

std::unique_ptr<CCMDBase> CCMDGetDynamicTempContent::Clone() const {
    auto clone = std::make_unique<CCMDGetDynamicTempContent>();
    clone->m_req.venderSign = clone->CopyCmdString(m_req.venderSign);
    clone->m_req.type = clone->CopyCmdString(m_req.type);
    clone->m_req.paramJson = clone->CopyCmdString(m_req.paramJson);
    clone->m_bClone = 1;
    return clone;
}
