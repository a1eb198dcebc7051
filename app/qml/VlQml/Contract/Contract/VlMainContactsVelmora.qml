// The list of the contacts with an account.
import QtQuick 2.15

VlContactsListPage {
    objectName: "VlMainContactsVelmora"
    pageKey: "qrc:/VlQml/VlQml/Contract/Contract/VlMainContactsVelmora"
    model: O_ImContactsMgr.velmoraContactsModel()
    emptyKey: "VL10300"
    emptyText: "暂无Velmora联系人，请邀请朋友"
    emptyWrap: true
}
