// The fifteen web-service commands: each is a thin shell around the request
// and reply of one plService operation (m_req, m_rsp). SendReq calls the
// operation on the proxy; Clone copies the request (texts duplicated, empty
// texts as null, numbers by value) with an empty reply. Reply data belongs to
// the proxy's context. One thread at a time, like every command.
#pragma once

#include <memory>

#include "soapH.h"
#include "webservice/cmdbase.h"

// Command type numbers (m_nCmdType); 10 and 11 belong to no command.
enum WebServiceCmdType {
    // Each value has to equal the literal that the matching constructor passes to CCMDBase. Result
    // handlers compare m_nCmdType with these names before they static_cast the command, so a
    // number that differs gets the answer dropped, and a number borrowed from another command lets
    // it be cast to the wrong type.
    WS_CMD_REGUSER = 1,
    WS_CMD_LOGINUSER = 2,
    WS_CMD_ADDROOM = 3,
    WS_CMD_ADDROOMV2 = 4,
    WS_CMD_UPDATEROOM = 5,
    WS_CMD_DELROOM = 6,
    WS_CMD_GETROOMINFO = 7,
    WS_CMD_GETMYPRODUCT = 8,
    WS_CMD_RESENDMAIL = 9,
    // Value and position part here: this is the tenth entry but has the value 12, so the number of
    // entries cannot serve as a loop bound or table size for command numbers.
    WS_CMD_INVITEMEETING = 12,
    WS_CMD_THIRDLOGINUSER = 13,
    WS_CMD_GETUSERINVITECONTENTV2 = 14,
    WS_CMD_SENDGENERALEMAIL = 15,
    WS_CMD_GETCLIENTVERSION = 16,
    WS_CMD_GETDYNAMICTEMPCONTENT = 17,
};

// regUser
class CCMDRegUser : public CCMDBase {
public:
    // The 1 is WS_CMD_REGUSER, which CRegToServerAction::OnRequestResult checks before it casts.
    CCMDRegUser() : CCMDBase(1) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    // CWebService::AsyncRequest queues a clone, which is why a caller can build the command on its
    // stack and let it go as soon as the call returns.
    std::unique_ptr<CCMDBase> Clone() const override;

    // The text fields are bare char pointers. CRegToServerAction points them at local strings, so
    // this original is valid only while those strings live; the queued clone has copies.
    _ns1__regUser m_req;
    // Both out and out->userId can be null; the handler tests them in that order before it reads
    // the id.
    _ns1__regUserResponse m_rsp;
};

// loginUser
class CCMDLoginUser : public CCMDBase {
public:
    CCMDLoginUser() : CCMDBase(2) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__loginUser m_req;
    // A call that went through is not yet a sign-in: out->code is text that must parse to 0, and
    // the remaining fields must be complete as well.
    _ns1__loginUserResponse m_rsp;
};

// addRoominfo
class CCMDAddRoom : public CCMDBase {
public:
    CCMDAddRoom() : CCMDBase(3) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__addRoominfo m_req;
    _ns1__addRoominfoResponse m_rsp;
};

// addRoominfoV2
class CCMDAddRoomV2 : public CCMDBase {
public:
    CCMDAddRoomV2() : CCMDBase(4) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__addRoominfoV2 m_req;
    _ns1__addRoominfoV2Response m_rsp;
};

// editRoominfo
class CCMDUpdateRoom : public CCMDBase {
public:
    CCMDUpdateRoom() : CCMDBase(5) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__editRoominfo m_req;
    _ns1__editRoominfoResponse m_rsp;
};

// delRoom
class CCMDDelRoom : public CCMDBase {
public:
    CCMDDelRoom() : CCMDBase(6) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__delRoom m_req;
    _ns1__delRoomResponse m_rsp;
};

// getRoominfo
class CCMDGetRoomInfo : public CCMDBase {
public:
    CCMDGetRoomInfo() : CCMDBase(7) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__getRoominfo m_req;
    _ns1__getRoominfoResponse m_rsp;
};

// getMyProducts
class CCMDGetMyProduct : public CCMDBase {
public:
    CCMDGetMyProduct() : CCMDBase(8) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__getMyProducts m_req;
    _ns1__getMyProductsResponse m_rsp;
};

// resendMail
class CCMDReSendMail : public CCMDBase {
public:
    CCMDReSendMail() : CCMDBase(9) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__resendMail m_req;
    _ns1__resendMailResponse m_rsp;
};

// sendMails
class CCMDInviteMeeting : public CCMDBase {
public:
    CCMDInviteMeeting() : CCMDBase(12) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    // CMailAction reads roomId and keyCode back from the answered command to tell its callback
    // which mail is meant, so Clone has to carry them over. roomId is signed here, while the
    // action's callers use uint32_t.
    _ns1__sendMails m_req;
    _ns1__sendMailsResponse m_rsp;
};

// syncThirdUser3
class CCMDThirdLoginUser : public CCMDBase {
public:
    CCMDThirdLoginUser() : CCMDBase(13) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__syncThirdUser3 m_req;
    // The returned name and password feed the loginUser command that follows. They belong to the
    // proxy's context, so they have to be copied, or queued in a cloned command, before the
    // callback returns.
    _ns1__syncThirdUser3Response m_rsp;
};

// getUserInviteContentV2
class CCMDGetUserInviteContentV2 : public CCMDBase {
public:
    CCMDGetUserInviteContentV2() : CCMDBase(14) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__getUserInviteContentV2 m_req;
    _ns1__getUserInviteContentV2Response m_rsp;
};

// sendGeneralMail
class CCMDSendGeneralEmail : public CCMDBase {
public:
    CCMDSendGeneralEmail() : CCMDBase(15) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    // The recipient reported to ISendGeneralEmailCallback is the one in the request, so the clone
    // must keep it.
    _ns1__sendGeneralMail m_req;
    _ns1__sendGeneralMailResponse m_rsp;
};

// getClientVersion
class CCMDGetClientVersion : public CCMDBase {
public:
    CCMDGetClientVersion() : CCMDBase(16) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__getClientVersion m_req;
    _ns1__getClientVersionResponse m_rsp;
};

// getDynamicTempContent
class CCMDGetDynamicTempContent : public CCMDBase {
public:
    // A further command needs an unused number, entered both in the enum and in its own
    // constructor.
    CCMDGetDynamicTempContent() : CCMDBase(17) {}
    int SendReq(plServiceHttpBindingProxy* proxy) override;
    std::unique_ptr<CCMDBase> Clone() const override;

    _ns1__getDynamicTempContent m_req;
    _ns1__getDynamicTempContentResponse m_rsp;
};
