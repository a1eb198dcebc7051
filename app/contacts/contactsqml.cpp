/*
 * Hands the contact and chat classes to the registry under the names QML uses for them. Models,
 * rows and view-models go in as types; the managers go in twice, as singletons under their class
 * names and as properties with an O_ prefix. The names are plain strings that the compiler does
 * not compare with the classes, so renaming a class here does not update the QML that uses it.
 */
#include "contacts/contactsqml.h"

#include "contacts/addcontactsimpl.h"
#include "contacts/chatscontentimpl.h"
#include "contacts/chatscontentmodel.h"
#include "contacts/chatscontentmodeldata.h"
#include "contacts/chatscontentwinmgr.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatsimpl.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/chatsopenlistmodel.h"
#include "contacts/contactsdetailimpl.h"
#include "contacts/googlecontactsimpl.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contacts/invitebycontactsimpl.h"
#include "contacts/outlookcontactsimpl.h"
#include "contacts/vladdcontactswinmgr.h"
#include "contacts/vlcontactsdetailwinmgr.h"
#include "shell/qmlregistry.h"

void registerContactsQml(QmlRegistry& registry) {
    registry.type<ImContactsModel>("ImContactsModel");
    registry.type<ImContactsModelData>("ImContactsModelData");
    registry.type<ImContactsImpl>("ImContactsImpl");
    registry.type<AddContactsImpl>("AddContactsImpl");
    registry.type<GoogleContactsImpl>("GoogleContactsImpl");
    registry.type<OutlookContactsImpl>("OutlookContactsImpl");
    registry.type<ContactsDetailImpl>("ContactsDetailImpl");
    registry.type<InviteByContactsImpl>("InviteByContactsImpl");
    registry.type<ChatsContentImpl>("ChatsContentImpl");
    registry.type<ChatsContentModel>("ChatsContentModel");
    registry.type<ChatsContentModelData>("ChatsContentModelData");
    registry.type<ChatsImpl>("ChatsImpl");
    registry.type<ChatsListModel>("ChatsListModel");
    // QML receives objects of this class from ChatsListModel's find methods, so the row type is
    // registered beside its list.
    registry.type<ChatsListModelData>("ChatsListModelData");
    // No row type accompanies this one: OpenChatItem is a plain struct, and QML reads its values
    // through the clientId and source roles.
    registry.type<ChatsOpenListModel>("ChatsOpenListModel");
    registry.singleton<ImContactsMgr>("ImContactsMgr");
    registry.singleton<VlAddContactsWinMgr>("VlAddContactsWinMgr");
    registry.singleton<VlContactsDetailWinMgr>("VlContactsDetailWinMgr");
    registry.singleton<ChatsContentWinMgr>("ChatsContentWinMgr");
    registry.singleton<ChatsDataMgr>("ChatsDataMgr");
    registry.property<ImContactsMgr>("O_ImContactsMgr");
    // The capitals differ from the class name (lower-case v and c), and QML names are
    // case-sensitive, so the spelling must stay exactly so.
    registry.property<VlAddContactsWinMgr>("O_vlAddcontactsWinMgr");
    registry.property<VlContactsDetailWinMgr>("O_vlContactsDetailWinMgr");
    registry.property<ChatsContentWinMgr>("O_ChatsContentWinMgr");
    registry.property<ChatsDataMgr>("O_ChatsDataMgr");
}
