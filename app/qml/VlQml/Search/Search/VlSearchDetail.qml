// The search panel while the key is not empty: meetings, then contacts.
import QtQuick 2.15
import QtQuick.Controls 2.15

Flickable {
    id: root

    property var searchMgr: typeof O_SearchMgr !== "undefined" ? O_SearchMgr : null
    readonly property string key: root.searchMgr ? root.searchMgr.searchRealKey : ""
    readonly property bool searching: root.searchMgr ? root.searchMgr.searching : false
    property alias meetings: meetings
    property alias contacts: contacts

    contentHeight: column.height
    clip: true

    Column {
        id: column
        width: root.width
        spacing: 16
        VlSearchMeetingsDetail {
            id: meetings
            objectName: "meetingsGroup"
            width: parent.width
            key: root.key
            searching: root.searching
        }
        VlSearchContactsDetail {
            id: contacts
            objectName: "contactsGroup"
            width: parent.width
            key: root.key
            searching: root.searching
        }
    }
}
