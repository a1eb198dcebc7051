// The contacts group of the search results: the contacts view-model's
// search result, when the contacts side offers one.
import QtQuick 2.15

VlSearchGroup {
    id: root

    property var contacts: typeof O_ImContactsMgr !== "undefined" && O_ImContactsMgr
                           && typeof O_ImContactsMgr.contactsImpl === "function" ? O_ImContactsMgr.contactsImpl() : null
    property string key

    titleKey: "VL00917"
    titleText: "联系人"
    model: root.contacts && typeof root.contacts.getSearchModel === "function" ? root.contacts.getSearchModel() : null
    rowDelegate: Component {
        Text {
            text: rowData && rowData.name !== undefined ? rowData.name : ""
        }
    }
}
