// One contact row: the avatar circle with the first letter and the state
// dot, the name over the address (a key highlighted when asked), and the
// product badge for contacts with an account. A right click opens the
// list's menu, a double click the details. Names and addresses are plain text.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

Rectangle {
    id: root
    objectName: "contactsItemDelegate"

    // The row's roles (userId, remarkName, email, headColor, ustate, selected).
    property var rowData: null
    property var contactsImpl: null
    property bool selectEnable: false
    property string highlightKey: ""
    property bool separatorVisible: true
    property var menu: null

    readonly property var userId: rowData ? rowData.userId : 0
    readonly property string remarkName: rowData && rowData.remarkName !== undefined ? rowData.remarkName : ""
    readonly property string email: rowData && rowData.email !== undefined ? rowData.email : ""
    readonly property string headColor: rowData && rowData.headColor ? rowData.headColor : "#9DA9B3"
    readonly property int ustate: rowData && rowData.ustate !== undefined ? rowData.ustate : -1
    readonly property bool selected: rowData && rowData.selected === true
    // A contact without a name still gets a letter: its address's first.
    readonly property string initial: (root.remarkName.trim() !== "" ? root.remarkName.trim() : root.email.trim())
                                      .charAt(0).toUpperCase()

    signal itemClicked()

    // The text with every occurrence of the key marked, as escaped rich text.
    function marked(text) {
        var escaped = function(s) {
            return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
        }
        if (root.highlightKey === "")
            return escaped(text)
        var lower = text.toLowerCase()
        var key = root.highlightKey.toLowerCase()
        var out = ""
        var from = 0
        var at = lower.indexOf(key)
        while (at >= 0) {
            out += escaped(text.substring(from, at)) + "<font color=\"" + GlobalStyle.gTextHightLightColor + "\">"
                   + escaped(text.substring(at, at + key.length)) + "</font>"
            from = at + key.length
            at = lower.indexOf(key, from)
        }
        return out + escaped(text.substring(from))
    }

    height: 60
    color: (root.selectEnable && root.selected) || mouse.pressed || mouse.containsMouse ? "#e8e8e8" : "white"
    Behavior on color { ColorAnimation { duration: 200 } }

    Item {
        id: avatar
        objectName: "avatar"
        x: 20
        y: 9
        height: root.height - 18
        width: height
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "white"
            border.width: 1
            border.color: root.headColor
        }
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: root.initial
            color: root.headColor
            font.pixelSize: 14
        }
        Rectangle {
            objectName: "stateDot"
            visible: root.ustate >= 0
            width: avatar.height / 3
            height: width
            radius: width / 2
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            border.width: 1
            border.color: "white"
            color: root.ustate === 0 ? "gray" : root.ustate === 1 ? "#05ad30" : root.ustate === 2 ? "#ff1e00" : "transparent"
        }
    }
    Text {
        id: nameText
        objectName: "nameText"
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: badge.left
        anchors.rightMargin: 10
        y: 0
        height: root.height / 2
        verticalAlignment: Text.AlignBottom
        elide: Text.ElideRight
        textFormat: root.highlightKey === "" ? Text.PlainText : Text.StyledText
        text: root.highlightKey === "" ? root.remarkName : root.marked(root.remarkName)
        color: "#333333"
        font.pixelSize: 14
    }
    Text {
        objectName: "emailText"
        anchors.left: nameText.left
        anchors.right: nameText.right
        y: root.height / 2
        height: root.height / 2
        verticalAlignment: Text.AlignTop
        elide: Text.ElideRight
        textFormat: root.highlightKey === "" ? Text.PlainText : Text.StyledText
        text: root.highlightKey === "" ? root.email : root.marked(root.email)
        color: "#666666"
        font.pixelSize: 14
    }
    Image {
        id: badge
        objectName: "productBadge"
        visible: root.ustate >= 0
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 27
        source: "qrc:/new/prefix1/image/skin/LogoForToolBar_30x27.png"
        // The badge only marks a contact with an account and does nothing
        // when clicked: its name says so to whoever points at it.
        readonly property bool pointed: visible && mouse.containsMouse
                                        && contains(mapFromItem(mouse, mouse.mouseX, mouse.mouseY))
        ToolTip.text: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10522", "Velmora")
        ToolTip.visible: pointed
    }
    Rectangle {
        objectName: "separator"
        visible: root.separatorVisible
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: "#ebebeb"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: {
            if (mouse.button === Qt.RightButton) {
                if (root.menu) {
                    root.menu.modelData = root.rowData
                    var p = root.mapToItem(root.menu.parent, mouse.x, mouse.y)
                    root.menu.userOpen(p.x, p.y)
                }
                return
            }
            root.forceActiveFocus()
            root.itemClicked()
        }
        onDoubleClicked: if (root.contactsImpl && mouse.button === Qt.LeftButton) root.contactsImpl.showDetail(root.userId)
    }
    Component.onDestruction: if (root.menu && root.menu.modelData === root.rowData) root.menu.userClose()
}
