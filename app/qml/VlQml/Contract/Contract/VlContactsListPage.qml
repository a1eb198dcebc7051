// One list of the contacts page: the rows of a contacts model with their
// menu (details, start meeting, chat, invite, edit, delete), the picture and
// text of an empty list, and the top row kept over a reload.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0
import Globle 1.0

Item {
    id: root

    property string pageKey
    property var model: null
    property string emptyKey
    property string emptyText
    property bool emptyWrap: false
    readonly property var contactsImpl: O_ImContactsMgr.contactsImpl()
    property alias listView: list
    property alias menu: rowMenu
    property int keptIndex: -1

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function beforSwitchExit() { return true }
    function afterSwitchEnter() {}

    ListView {
        id: list
        objectName: "contactsList"
        anchors.fill: parent
        clip: true
        model: root.model
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { width: 5 }
        delegate: VlContactsItemDelegate {
            width: list.width
            height: 60
            rowData: model
            contactsImpl: root.contactsImpl
            // Not "menu": inside the row that names the row's own property.
            menu: rowMenu
            separatorVisible: index < list.count - 1
        }
        onContentYChanged: if (rowMenu.opened) rowMenu.userClose()
    }
    Connections {
        target: O_ImContactsMgr
        function onSigBeforContactsUpdated() { root.keptIndex = list.indexAt(list.contentX + 1, list.contentY) }
        function onSigContactsUpdated() {
            if (root.keptIndex >= 0 && root.keptIndex < list.count)
                list.positionViewAtIndex(root.keptIndex, ListView.Beginning)
        }
    }
    VlContactsMenu {
        id: rowMenu
        contactsImpl: root.contactsImpl
    }
    Item {
        objectName: "emptyState"
        anchors.fill: parent
        visible: !root.model || root.model.count === 0
        Image {
            id: emptyPicture
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height / 2 - 80 - height / 2
            source: "qrc:/im/image/skin/im/noContact.png"
        }
        Text {
            objectName: "emptyText"
            anchors.top: emptyPicture.bottom
            anchors.topMargin: 10
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.emptyWrap ? parent.width - 40 : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            wrapMode: root.emptyWrap ? Text.WordWrap : Text.NoWrap
            textFormat: Text.PlainText
            color: "#666666"
            font.pixelSize: 16
            text: root.lan(root.emptyKey, root.emptyText)
        }
    }
}
