// The contacts group of the search results: the contacts controller's
// search result, in the contacts pages' row, the key highlighted.
import QtQuick 2.15
import "../../Contract/Contract" as Contract

VlSearchGroup {
    id: root

    property var contacts: typeof O_ImContactsMgr !== "undefined" && O_ImContactsMgr
                           && typeof O_ImContactsMgr.contactsImpl === "function" ? O_ImContactsMgr.contactsImpl() : null
    property string key

    titleKey: "VL00917"
    titleText: "联系人"
    model: root.contacts && typeof root.contacts.searchContactsModel === "function" ? root.contacts.searchContactsModel() : null
    rowDelegate: Component {
        Contract.VlContactsItemDelegate {
            height: 60
            rowData: parent ? parent.rowData : null
            highlightKey: root.key
            contactsImpl: root.contacts
            menu: contactsMenu
        }
    }
    Contract.VlContactsMenu {
        id: contactsMenu
        contactsImpl: root.contacts
    }
}
