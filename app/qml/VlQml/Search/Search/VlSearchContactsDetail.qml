// The contacts group of the search results: the contacts controller's
// search result, in the contacts pages' row, the key highlighted.
import QtQuick 2.15
import Contract 1.0

VlSearchGroup {
    id: root

    property var contacts: typeof O_ImContactsMgr !== "undefined" && O_ImContactsMgr
                           && typeof O_ImContactsMgr.contactsImpl === "function" ? O_ImContactsMgr.contactsImpl() : null
    property string key

    titleKey: "VL00917"
    titleText: "联系人"
    model: root.contacts ? root.contacts.searchContactsModel() : null
    rowDelegate: Component {
        VlContactsItemDelegate {
            height: 60
            rowData: parent ? parent.rowData : null
            highlightKey: root.key
            contactsImpl: root.contacts
        }
    }
}
