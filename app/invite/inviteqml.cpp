/*
 * Binds the invitation, mail and calendar classes to the names that QML uses for them. Seven
 * view-model classes go in as types, and seven manager classes go in twice, once as a singleton
 * and once as an "O_" property. The registry is passed in and nothing is kept here.
 */
#include "invite/inviteqml.h"

#include "invite/googlecalendarimpl.h"
#include "invite/invitationtextareaimpl.h"
#include "invite/invitebyemailimpl.h"
#include "invite/localcalendarimpl.h"
#include "invite/outlookcalendarimpl.h"
#include "invite/sendemailimpl.h"
#include "invite/sendemailmgr.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vlinvitationmgr.h"
#include "invite/vllocalcalendarwinmgr.h"
#include "invite/vlnologininvitationimpl.h"
#include "invite/vlnologininvitationmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "invite/vlwebmgr.h"
#include "shell/qmlregistry.h"

void registerInviteQml(QmlRegistry& registry) {
    // The string is the name QML sees, and it can differ from the class: invitationTextAreaImpl is
    // published with a capital I. A change to a string breaks the QML that uses it, without a
    // compile error.
    registry.type<invitationTextAreaImpl>("InvitationTextAreaImpl");
    registry.type<InviteByEmailImpl>("InviteByEmailImpl");
    registry.type<VlNoLoginInvitationImpl>("VlNoLoginInvitationImpl");
    registry.type<SendEmailImpl>("SendEmailImpl");
    registry.type<GoogleCalendarImpl>("GoogleCalendarImpl");
    registry.type<LocalCalendarImpl>("LocalCalendarImpl");
    registry.type<OutlookCalendarImpl>("OutlookCalendarImpl");
    registry.singleton<VlWebMgr>("VlWebMgr");
    registry.singleton<VlInvitationMgr>("VlInvitationMgr");
    registry.singleton<VlNoLoginInvitationMgr>("VlNoLoginInvitationMgr");
    registry.singleton<SendEmailMgr>("SendEmailMgr");
    registry.singleton<VlGoogleCalendarWinMgr>("VlGoogleCalendarWinMgr");
    registry.singleton<VlLocalCalendarWinMgr>("VlLocalCalendarWinMgr");
    registry.singleton<VlOutlookCalendarWinMgr>("VlOutlookCalendarWinMgr");
    // The same seven classes as the singletons above, so a manager added or removed here needs its
    // counterpart there.
    registry.property<VlInvitationMgr>("O_InvitationMgr");
    registry.property<VlNoLoginInvitationMgr>("O_NoLoginInvitationMgr");
    registry.property<SendEmailMgr>("O_SendEmailMgr");
    registry.property<VlWebMgr>("O_WebMgr");
    registry.property<VlGoogleCalendarWinMgr>("O_GoogleCalendarWinMgr");
    registry.property<VlLocalCalendarWinMgr>("O_LocalCalendarWinMgr");
    registry.property<VlOutlookCalendarWinMgr>("O_OutlookCalendarWinMgr");
}
