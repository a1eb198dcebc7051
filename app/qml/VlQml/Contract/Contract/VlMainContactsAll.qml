// The list of all contacts.
import QtQuick 2.15

VlContactsListPage {
    objectName: "VlMainContactsAll"
    pageKey: "qrc:/VlQml/VlQml/Contract/Contract/VlMainContactsAll"
    model: O_ImContactsMgr.allContactsModel()
    emptyKey: "VL10301"
    emptyText: "暂无联系人，请添加"
}
