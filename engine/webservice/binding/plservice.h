// The account and room web service "plService": the one schema of both the
// client binding (velmoraengine) and the local test server (peer_soap).
// soapcpp2 turns it into the message classes, the serializers, the proxy
// plServiceHttpBindingProxy and the dispatcher plServiceHttpBindingService at
// build time. Member order is the wire order; "nullptr" marks a required
// member that goes out as xsi:nil when null; "Respose", "venderSign",
// "adress" and "tatolCount" are the service's own spellings.

//gsoap ns2 schema namespace: http://ws.velmora.test/plservice/response
//gsoap ns2 schema elementForm: qualified
//gsoap ns2 schema attributeForm: unqualified
//gsoap ns3 schema namespace: http://ws.velmora.test/plservice/bean
//gsoap ns3 schema elementForm: qualified
//gsoap ns3 schema attributeForm: unqualified
//gsoap ns4 schema namespace: http://ws.velmora.test/plservice/sysconfig
//gsoap ns4 schema elementForm: qualified
//gsoap ns4 schema attributeForm: unqualified
//gsoap ns5 schema namespace: http://ws.velmora.test/plservice/request
//gsoap ns5 schema elementForm: qualified
//gsoap ns5 schema attributeForm: unqualified
//gsoap ns1 schema namespace: http://ws.velmora.test/plservice
//gsoap ns1 schema elementForm: qualified
//gsoap ns1 schema attributeForm: unqualified

//gsoap ns1 service name: plServiceHttpBinding
//gsoap ns1 service type: plServicePortType
//gsoap ns1 service style: document
//gsoap ns1 service encoding: literal
//gsoap ns1 service namespace: http://ws.velmora.test/plservice
//gsoap ns1 service location: http://localhost:8080/ParlaneApi/plService

// Declared ahead: the reply types refer to them.
class ns3__Pager;
class ns3__ArrayOfRoominfoVO;
class ns3__ArrayOfProductVO;
class ns4__ArrayOfSystemConfigModel;

class ns2__ApiBaseRespose {
  public:
    char* code 0;
    struct soap* soap;
};

class ns2__ApiLoginUserRespose {
  public:
    char* code 0;
    char* displayName 0;
    char* keyCode 0;
    char* serviceAddrs 0;
    int* serviceAppId 0;
    int* userId 0;
    struct soap* soap;
};

class ns2__ApiLoginUserV2Respose {
  public:
    char* code 0;
    char* displayName 0;
    char* firstName 0;
    char* keyCode 0;
    char* lastName 0;
    char* serviceAddrs 0;
    int* serviceAppId 0;
    int* userId 0;
    struct soap* soap;
};

class ns2__ApiRegUserRespose {
  public:
    char* code 0;
    int* userId 0;
    struct soap* soap;
};

class ns2__ApiFastRegisterRespose {
  public:
    char* code 0;
    struct soap* soap;
};

class ns2__ApiFastActiveRespose {
  public:
    char* code 0;
    char* email 0;
    char* password 0;
    struct soap* soap;
};

class ns2__ApiThirdUserRespose {
  public:
    char* code 0;
    char* password 0;
    char* userName 0;
    struct soap* soap;
};

class ns2__ApiAddRoomRespose {
  public:
    char* attendURL 0;
    char* code 0;
    int* loginRoomNo 0;
    int* roomId 0;
    struct soap* soap;
};

class ns2__ApiGetRoomsRespose {
  public:
    char* code 0;
    ns3__Pager* page 0;
    ns3__ArrayOfRoominfoVO* rooms 0;
    struct soap* soap;
};

class ns2__ApiSendMailsRespose {
  public:
    char* code 0;
    char* failed 0;
    struct soap* soap;
};

class ns2__UserInviteContentRespose {
  public:
    char* code 0;
    char* content 0;
    struct soap* soap;
};

class ns2__ApiDynamicTempContentRespose {
  public:
    char* code 0;
    char* content 0;
    struct soap* soap;
};

class ns2__ApiClientVersionRespose {
  public:
    char* adress 0;
    char* clientType 0;
    char* code 0;
    char* explains 0;
    char* status 0;
    char* upgrade 0;
    char* versionBuildNum 0;
    char* versionCode 0;
    char* versionName 0;
    char* versionNum 0;
    double* versionSize 0;
    struct soap* soap;
};

class ns2__ApiGetProductsRespose {
  public:
    char* code 0;
    ns3__ArrayOfProductVO* products 0;
    struct soap* soap;
};

class ns2__ApiSystemConfigRespose {
  public:
    char* code 0;
    ns4__ArrayOfSystemConfigModel* systemConfigs 0;
    struct soap* soap;
};

class ns3__Pager {
  public:
    int* pageCount 0;
    int* pageNo 0;
    int* pageSize 0;
    int* tatolCount 0;
    struct soap* soap;
};

class ns3__RoominfoVO {
  public:
    char* attendURL 0;
    int* attendUserCount 0;
    int* curUserCount 0;
    char* hopeEndTime 0;
    char* hopeStartTime 0;
    int* loginRoomNo 0;
    int* maxUserCount 0;
    char* realEndTime 0;
    char* realStartTime 0;
    char* roomDesc 0;
    int* roomId 0;
    char* roomName 0;
    char* roomType 0;
    char* status 0;
    char* timeZoneCode 0;
    struct soap* soap;
};

class ns3__ArrayOfRoominfoVO {
  public:
    $int __sizeRoominfoVO 0;
    ns3__RoominfoVO** RoominfoVO 0;
    struct soap* soap;
};

class ns3__ProductVO {
  public:
    char* endTime 0;
    int* point 0;
    double* price 0;
    char* productName 0;
    char* productType 0;
    int* productid 0;
    char* remark 0;
    char* startTime 0;
    char* status 0;
    double* surplusTimeLength 0;
    struct soap* soap;
};

class ns3__ArrayOfProductVO {
  public:
    $int __sizeProductVO 0;
    ns3__ProductVO** ProductVO 0;
    struct soap* soap;
};

class ns4__SystemConfigModel {
  public:
    int* prmClientType 0;
    char* prmName 0;
    char* prmRemark 0;
    char* prmValue 0;
    struct soap* soap;
};

class ns4__ArrayOfSystemConfigModel {
  public:
    $int __sizeSystemConfigModel 0;
    ns4__SystemConfigModel** SystemConfigModel 0;
    struct soap* soap;
};

class ns5__ReqEmailSendInfo {
  public:
    int* daylightSavingTime 0;
    char* information 0;
    int* loginRoomNo 0;
    int* roomId 0;
    char* sendTime 0;
    char* sendTo 0;
    char* startTime 0;
    char* subject 0;
    int* timeZone 0;
    char* timeZoneInfo 0;
    struct soap* soap;
};

class _ns1__syncThirdUser2 {
  public:
    char* venderSign nullptr 1;
    char* userName nullptr 1;
    char* firstName nullptr 1;
    char* lastName nullptr 1;
    char* type nullptr 1;
    char* country nullptr 1;
    struct soap* soap;
};

class _ns1__syncThirdUser2Response {
  public:
    ns2__ApiThirdUserRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__syncThirdUser {
  public:
    char* venderSign nullptr 1;
    char* userName nullptr 1;
    char* nickName nullptr 1;
    char* type nullptr 1;
    char* country nullptr 1;
    struct soap* soap;
};

class _ns1__syncThirdUserResponse {
  public:
    ns2__ApiThirdUserRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__editRoominfo {
  public:
    int loginRoomNo 1;
    char* roomName nullptr 1;
    int maxUserCount 1;
    char* roomType nullptr 1;
    char* startTime nullptr 1;
    char* endTime nullptr 1;
    char* status nullptr 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__editRoominfoResponse {
  public:
    ns2__ApiBaseRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__editRoominfoV2 {
  public:
    int loginRoomNo 1;
    char* roomName nullptr 1;
    int maxUserCount 1;
    char* roomType nullptr 1;
    char* startTime nullptr 1;
    char* endTime nullptr 1;
    char* status nullptr 1;
    char* keyCode nullptr 1;
    char* timeZoneCode nullptr 1;
    struct soap* soap;
};

class _ns1__editRoominfoV2Response {
  public:
    ns2__ApiBaseRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__getDynamicTempContent {
  public:
    char* venderSign nullptr 1;
    char* type nullptr 1;
    char* paramJson nullptr 1;
    struct soap* soap;
};

class _ns1__getDynamicTempContentResponse {
  public:
    ns2__ApiDynamicTempContentRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__syncThirdUser4 {
  public:
    char* venderSign nullptr 1;
    char* userName nullptr 1;
    char* firstName nullptr 1;
    char* lastName nullptr 1;
    char* type nullptr 1;
    char* devType nullptr 1;
    struct soap* soap;
};

class _ns1__syncThirdUser4Response {
  public:
    ns2__ApiThirdUserRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__syncThirdUser3 {
  public:
    char* venderSign nullptr 1;
    char* userName nullptr 1;
    char* firstName nullptr 1;
    char* lastName nullptr 1;
    char* type nullptr 1;
    char* country nullptr 1;
    char* ip nullptr 1;
    struct soap* soap;
};

class _ns1__syncThirdUser3Response {
  public:
    ns2__ApiThirdUserRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__getUserInviteContentV2 {
  public:
    char* venderSign nullptr 1;
    char* email nullptr 1;
    char* type nullptr 1;
    char* userId nullptr 1;
    struct soap* soap;
};

class _ns1__getUserInviteContentV2Response {
  public:
    ns2__UserInviteContentRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__getClientVersion {
  public:
    int clientType 1;
    char* language nullptr 1;
    int versionBuildNum 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__getClientVersionResponse {
  public:
    ns2__ApiClientVersionRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__sendMails {
  public:
    char* sendTo nullptr 1;
    int roomId 1;
    char* subject nullptr 1;
    char* information nullptr 1;
    char* startTime nullptr 1;
    char* sendTime nullptr 1;
    int timeZone 1;
    int daylightSavingTime 1;
    char* timeZoneInfo nullptr 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__sendMailsResponse {
  public:
    ns2__ApiSendMailsRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__addRoominfo {
  public:
    char* roomName nullptr 1;
    int maxUserCount 1;
    char* roomType nullptr 1;
    char* startTime nullptr 1;
    char* endTime nullptr 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__addRoominfoResponse {
  public:
    ns2__ApiAddRoomRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__getMyProducts {
  public:
    char* type nullptr 1;
    char* status nullptr 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__getMyProductsResponse {
  public:
    ns2__ApiGetProductsRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__loginUserV2 {
  public:
    char* venderSign nullptr 1;
    char* loginName nullptr 1;
    char* type nullptr 1;
    char* password nullptr 1;
    struct soap* soap;
};

class _ns1__loginUserV2Response {
  public:
    ns2__ApiLoginUserV2Respose* out nullptr 1;
    struct soap* soap;
};

class _ns1__sendResetPwdEmail {
  public:
    char* venderSign nullptr 1;
    char* email nullptr 1;
    struct soap* soap;
};

class _ns1__sendResetPwdEmailResponse {
  public:
    ns2__ApiBaseRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__regUser {
  public:
    char* venderSign nullptr 1;
    char* userName nullptr 1;
    char* email nullptr 1;
    char* mobile nullptr 1;
    char* password nullptr 1;
    char* firstName nullptr 1;
    char* lastName nullptr 1;
    char* tel nullptr 1;
    struct soap* soap;
};

class _ns1__regUserResponse {
  public:
    ns2__ApiRegUserRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__sendGeneralMail {
  public:
    char* sendTo nullptr 1;
    char* type nullptr 1;
    char* subject nullptr 1;
    char* paramJson nullptr 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__sendGeneralMailResponse {
  public:
    ns2__ApiSendMailsRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__fastActive {
  public:
    char* venderSign nullptr 1;
    char* userId nullptr 1;
    char* firstName nullptr 1;
    char* lastName nullptr 1;
    char* password nullptr 1;
    struct soap* soap;
};

class _ns1__fastActiveResponse {
  public:
    ns2__ApiFastActiveRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__getSystemConfigs {
  public:
    char* keyCode nullptr 1;
    char* clientType nullptr 1;
    char* configType nullptr 1;
    char* name nullptr 1;
    struct soap* soap;
};

class _ns1__getSystemConfigsResponse {
  public:
    ns2__ApiSystemConfigRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__fastRegister {
  public:
    char* venderSign nullptr 1;
    char* email nullptr 1;
    char* devType nullptr 1;
    struct soap* soap;
};

class _ns1__fastRegisterResponse {
  public:
    ns2__ApiFastRegisterRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__loginUser {
  public:
    char* venderSign nullptr 1;
    char* loginName nullptr 1;
    char* type nullptr 1;
    char* password nullptr 1;
    struct soap* soap;
};

class _ns1__loginUserResponse {
  public:
    ns2__ApiLoginUserRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__delRoom {
  public:
    int loginRoomNo 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__delRoomResponse {
  public:
    ns2__ApiBaseRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__editUserInfo {
  public:
    char* keyCode nullptr 1;
    char* json nullptr 1;
    struct soap* soap;
};

class _ns1__editUserInfoResponse {
  public:
    ns2__ApiBaseRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__addFeedBack {
  public:
    char* venderSign nullptr 1;
    char* paramJson nullptr 1;
    struct soap* soap;
};

class _ns1__addFeedBackResponse {
  public:
    ns2__ApiBaseRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__resendMail {
  public:
    char* venderSign nullptr 1;
    int userID 1;
    struct soap* soap;
};

class _ns1__resendMailResponse {
  public:
    ns2__ApiBaseRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__getUserInviteContent {
  public:
    char* venderSign nullptr 1;
    char* email nullptr 1;
    char* type nullptr 1;
    struct soap* soap;
};

class _ns1__getUserInviteContentResponse {
  public:
    ns2__UserInviteContentRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__updatePassword {
  public:
    char* password nullptr 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__updatePasswordResponse {
  public:
    ns2__ApiBaseRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__getRoominfo {
  public:
    int loginRoomNo 1;
    char* searchName nullptr 1;
    char* roomType nullptr 1;
    char* selectFields nullptr 1;
    int pageNo 1;
    int pageSize 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__getRoominfoResponse {
  public:
    ns2__ApiGetRoomsRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__addRoominfoV2 {
  public:
    char* roomName nullptr 1;
    int maxUserCount 1;
    char* roomType nullptr 1;
    char* startTime nullptr 1;
    char* endTime nullptr 1;
    char* keyCode nullptr 1;
    char* timeZoneCode nullptr 1;
    struct soap* soap;
};

class _ns1__addRoominfoV2Response {
  public:
    ns2__ApiAddRoomRespose* out nullptr 1;
    struct soap* soap;
};

class _ns1__sendMails2 {
  public:
    ns5__ReqEmailSendInfo* reqEmailSendInfo nullptr 1;
    char* type nullptr 1;
    char* keyCode nullptr 1;
    struct soap* soap;
};

class _ns1__sendMails2Response {
  public:
    ns2__ApiSendMailsRespose* out nullptr 1;
    struct soap* soap;
};

//gsoap ns1 service method-protocol: syncThirdUser2 SOAP
//gsoap ns1 service method-style: syncThirdUser2 document
//gsoap ns1 service method-encoding: syncThirdUser2 literal
//gsoap ns1 service method-action: syncThirdUser2 ""
int __ns1__syncThirdUser2(_ns1__syncThirdUser2* ns1__syncThirdUser2, _ns1__syncThirdUser2Response* ns1__syncThirdUser2Response);

//gsoap ns1 service method-protocol: syncThirdUser SOAP
//gsoap ns1 service method-style: syncThirdUser document
//gsoap ns1 service method-encoding: syncThirdUser literal
//gsoap ns1 service method-action: syncThirdUser ""
int __ns1__syncThirdUser(_ns1__syncThirdUser* ns1__syncThirdUser, _ns1__syncThirdUserResponse* ns1__syncThirdUserResponse);

//gsoap ns1 service method-protocol: editRoominfo SOAP
//gsoap ns1 service method-style: editRoominfo document
//gsoap ns1 service method-encoding: editRoominfo literal
//gsoap ns1 service method-action: editRoominfo ""
int __ns1__editRoominfo(_ns1__editRoominfo* ns1__editRoominfo, _ns1__editRoominfoResponse* ns1__editRoominfoResponse);

//gsoap ns1 service method-protocol: editRoominfoV2 SOAP
//gsoap ns1 service method-style: editRoominfoV2 document
//gsoap ns1 service method-encoding: editRoominfoV2 literal
//gsoap ns1 service method-action: editRoominfoV2 ""
int __ns1__editRoominfoV2(_ns1__editRoominfoV2* ns1__editRoominfoV2, _ns1__editRoominfoV2Response* ns1__editRoominfoV2Response);

//gsoap ns1 service method-protocol: getDynamicTempContent SOAP
//gsoap ns1 service method-style: getDynamicTempContent document
//gsoap ns1 service method-encoding: getDynamicTempContent literal
//gsoap ns1 service method-action: getDynamicTempContent ""
int __ns1__getDynamicTempContent(_ns1__getDynamicTempContent* ns1__getDynamicTempContent, _ns1__getDynamicTempContentResponse* ns1__getDynamicTempContentResponse);

//gsoap ns1 service method-protocol: syncThirdUser4 SOAP
//gsoap ns1 service method-style: syncThirdUser4 document
//gsoap ns1 service method-encoding: syncThirdUser4 literal
//gsoap ns1 service method-action: syncThirdUser4 ""
int __ns1__syncThirdUser4(_ns1__syncThirdUser4* ns1__syncThirdUser4, _ns1__syncThirdUser4Response* ns1__syncThirdUser4Response);

//gsoap ns1 service method-protocol: syncThirdUser3 SOAP
//gsoap ns1 service method-style: syncThirdUser3 document
//gsoap ns1 service method-encoding: syncThirdUser3 literal
//gsoap ns1 service method-action: syncThirdUser3 ""
int __ns1__syncThirdUser3(_ns1__syncThirdUser3* ns1__syncThirdUser3, _ns1__syncThirdUser3Response* ns1__syncThirdUser3Response);

//gsoap ns1 service method-protocol: getUserInviteContentV2 SOAP
//gsoap ns1 service method-style: getUserInviteContentV2 document
//gsoap ns1 service method-encoding: getUserInviteContentV2 literal
//gsoap ns1 service method-action: getUserInviteContentV2 ""
int __ns1__getUserInviteContentV2(_ns1__getUserInviteContentV2* ns1__getUserInviteContentV2, _ns1__getUserInviteContentV2Response* ns1__getUserInviteContentV2Response);

//gsoap ns1 service method-protocol: getClientVersion SOAP
//gsoap ns1 service method-style: getClientVersion document
//gsoap ns1 service method-encoding: getClientVersion literal
//gsoap ns1 service method-action: getClientVersion ""
int __ns1__getClientVersion(_ns1__getClientVersion* ns1__getClientVersion, _ns1__getClientVersionResponse* ns1__getClientVersionResponse);

//gsoap ns1 service method-protocol: sendMails SOAP
//gsoap ns1 service method-style: sendMails document
//gsoap ns1 service method-encoding: sendMails literal
//gsoap ns1 service method-action: sendMails ""
int __ns1__sendMails(_ns1__sendMails* ns1__sendMails, _ns1__sendMailsResponse* ns1__sendMailsResponse);

//gsoap ns1 service method-protocol: addRoominfo SOAP
//gsoap ns1 service method-style: addRoominfo document
//gsoap ns1 service method-encoding: addRoominfo literal
//gsoap ns1 service method-action: addRoominfo ""
int __ns1__addRoominfo(_ns1__addRoominfo* ns1__addRoominfo, _ns1__addRoominfoResponse* ns1__addRoominfoResponse);

//gsoap ns1 service method-protocol: getMyProducts SOAP
//gsoap ns1 service method-style: getMyProducts document
//gsoap ns1 service method-encoding: getMyProducts literal
//gsoap ns1 service method-action: getMyProducts ""
int __ns1__getMyProducts(_ns1__getMyProducts* ns1__getMyProducts, _ns1__getMyProductsResponse* ns1__getMyProductsResponse);

//gsoap ns1 service method-protocol: loginUserV2 SOAP
//gsoap ns1 service method-style: loginUserV2 document
//gsoap ns1 service method-encoding: loginUserV2 literal
//gsoap ns1 service method-action: loginUserV2 ""
int __ns1__loginUserV2(_ns1__loginUserV2* ns1__loginUserV2, _ns1__loginUserV2Response* ns1__loginUserV2Response);

//gsoap ns1 service method-protocol: sendResetPwdEmail SOAP
//gsoap ns1 service method-style: sendResetPwdEmail document
//gsoap ns1 service method-encoding: sendResetPwdEmail literal
//gsoap ns1 service method-action: sendResetPwdEmail ""
int __ns1__sendResetPwdEmail(_ns1__sendResetPwdEmail* ns1__sendResetPwdEmail, _ns1__sendResetPwdEmailResponse* ns1__sendResetPwdEmailResponse);

//gsoap ns1 service method-protocol: regUser SOAP
//gsoap ns1 service method-style: regUser document
//gsoap ns1 service method-encoding: regUser literal
//gsoap ns1 service method-action: regUser ""
int __ns1__regUser(_ns1__regUser* ns1__regUser, _ns1__regUserResponse* ns1__regUserResponse);

//gsoap ns1 service method-protocol: sendGeneralMail SOAP
//gsoap ns1 service method-style: sendGeneralMail document
//gsoap ns1 service method-encoding: sendGeneralMail literal
//gsoap ns1 service method-action: sendGeneralMail ""
int __ns1__sendGeneralMail(_ns1__sendGeneralMail* ns1__sendGeneralMail, _ns1__sendGeneralMailResponse* ns1__sendGeneralMailResponse);

//gsoap ns1 service method-protocol: fastActive SOAP
//gsoap ns1 service method-style: fastActive document
//gsoap ns1 service method-encoding: fastActive literal
//gsoap ns1 service method-action: fastActive ""
int __ns1__fastActive(_ns1__fastActive* ns1__fastActive, _ns1__fastActiveResponse* ns1__fastActiveResponse);

//gsoap ns1 service method-protocol: getSystemConfigs SOAP
//gsoap ns1 service method-style: getSystemConfigs document
//gsoap ns1 service method-encoding: getSystemConfigs literal
//gsoap ns1 service method-action: getSystemConfigs ""
int __ns1__getSystemConfigs(_ns1__getSystemConfigs* ns1__getSystemConfigs, _ns1__getSystemConfigsResponse* ns1__getSystemConfigsResponse);

//gsoap ns1 service method-protocol: fastRegister SOAP
//gsoap ns1 service method-style: fastRegister document
//gsoap ns1 service method-encoding: fastRegister literal
//gsoap ns1 service method-action: fastRegister ""
int __ns1__fastRegister(_ns1__fastRegister* ns1__fastRegister, _ns1__fastRegisterResponse* ns1__fastRegisterResponse);

//gsoap ns1 service method-protocol: loginUser SOAP
//gsoap ns1 service method-style: loginUser document
//gsoap ns1 service method-encoding: loginUser literal
//gsoap ns1 service method-action: loginUser ""
int __ns1__loginUser(_ns1__loginUser* ns1__loginUser, _ns1__loginUserResponse* ns1__loginUserResponse);

//gsoap ns1 service method-protocol: delRoom SOAP
//gsoap ns1 service method-style: delRoom document
//gsoap ns1 service method-encoding: delRoom literal
//gsoap ns1 service method-action: delRoom ""
int __ns1__delRoom(_ns1__delRoom* ns1__delRoom, _ns1__delRoomResponse* ns1__delRoomResponse);

//gsoap ns1 service method-protocol: editUserInfo SOAP
//gsoap ns1 service method-style: editUserInfo document
//gsoap ns1 service method-encoding: editUserInfo literal
//gsoap ns1 service method-action: editUserInfo ""
int __ns1__editUserInfo(_ns1__editUserInfo* ns1__editUserInfo, _ns1__editUserInfoResponse* ns1__editUserInfoResponse);

//gsoap ns1 service method-protocol: addFeedBack SOAP
//gsoap ns1 service method-style: addFeedBack document
//gsoap ns1 service method-encoding: addFeedBack literal
//gsoap ns1 service method-action: addFeedBack ""
int __ns1__addFeedBack(_ns1__addFeedBack* ns1__addFeedBack, _ns1__addFeedBackResponse* ns1__addFeedBackResponse);

//gsoap ns1 service method-protocol: resendMail SOAP
//gsoap ns1 service method-style: resendMail document
//gsoap ns1 service method-encoding: resendMail literal
//gsoap ns1 service method-action: resendMail ""
int __ns1__resendMail(_ns1__resendMail* ns1__resendMail, _ns1__resendMailResponse* ns1__resendMailResponse);

//gsoap ns1 service method-protocol: getUserInviteContent SOAP
//gsoap ns1 service method-style: getUserInviteContent document
//gsoap ns1 service method-encoding: getUserInviteContent literal
//gsoap ns1 service method-action: getUserInviteContent ""
int __ns1__getUserInviteContent(_ns1__getUserInviteContent* ns1__getUserInviteContent, _ns1__getUserInviteContentResponse* ns1__getUserInviteContentResponse);

//gsoap ns1 service method-protocol: updatePassword SOAP
//gsoap ns1 service method-style: updatePassword document
//gsoap ns1 service method-encoding: updatePassword literal
//gsoap ns1 service method-action: updatePassword ""
int __ns1__updatePassword(_ns1__updatePassword* ns1__updatePassword, _ns1__updatePasswordResponse* ns1__updatePasswordResponse);

//gsoap ns1 service method-protocol: getRoominfo SOAP
//gsoap ns1 service method-style: getRoominfo document
//gsoap ns1 service method-encoding: getRoominfo literal
//gsoap ns1 service method-action: getRoominfo ""
int __ns1__getRoominfo(_ns1__getRoominfo* ns1__getRoominfo, _ns1__getRoominfoResponse* ns1__getRoominfoResponse);

//gsoap ns1 service method-protocol: addRoominfoV2 SOAP
//gsoap ns1 service method-style: addRoominfoV2 document
//gsoap ns1 service method-encoding: addRoominfoV2 literal
//gsoap ns1 service method-action: addRoominfoV2 ""
int __ns1__addRoominfoV2(_ns1__addRoominfoV2* ns1__addRoominfoV2, _ns1__addRoominfoV2Response* ns1__addRoominfoV2Response);

//gsoap ns1 service method-protocol: sendMails2 SOAP
//gsoap ns1 service method-style: sendMails2 document
//gsoap ns1 service method-encoding: sendMails2 literal
//gsoap ns1 service method-action: sendMails2 ""
int __ns1__sendMails2(_ns1__sendMails2* ns1__sendMails2, _ns1__sendMails2Response* ns1__sendMails2Response);

