// The contacts page of the home window: the two tabs (all contacts and the
// contacts with an account, each with its count), the add button, and the
// two lists in a page stack.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0
import Globle 1.0

Item {
    id: root
    objectName: "VlMainContacts"
    property string pageKey: "VlMainContacts"
    property int currentTab: 0
    readonly property string allKey: "qrc:/VlQml/VlQml/Contract/Contract/VlMainContactsAll"
    readonly property string velmoraKey: "qrc:/VlQml/VlQml/Contract/Contract/VlMainContactsVelmora"
    readonly property var allModel: O_ImContactsMgr.allContactsModel()
    readonly property var velmoraModel: O_ImContactsMgr.velmoraContactsModel()
    property alias pageStack: stack

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function beforSwitchExit() { return true }
    function afterSwitchEnter() {}
    function compareItemObject(item, pageKey) { return item && item.pageKey === pageKey }
    function createItemObject(pageKey, parentItem) {
        var component = Qt.createComponent(pageKey + ".qml")
        if (component.status !== Component.Ready) {
            console.warn("page not loaded:", pageKey, component.errorString())
            return null
        }
        return component.createObject(parentItem, { pageKey: pageKey })
    }
    function selectTab(index) {
        root.currentTab = index
        stack.switchPage(index === 0 ? root.allKey : root.velmoraKey)
    }

    Row {
        id: tabs
        objectName: "contactsTabs"
        y: 6
        x: 60
        width: parent.width - 120
        height: 30
        spacing: 30
        Repeater {
            model: 2
            delegate: Text {
                objectName: index === 0 ? "tabAll" : "tabVelmora"
                width: (tabs.width - tabs.spacing) / 2
                height: tabs.height
                // The add button stands at the second tab's end: its label is
                // centred in the room left of the button, and ends there when
                // it is wider than that room.
                rightPadding: index === 1 ? addButton.width + 4 : 0
                horizontalAlignment: contentWidth > width - leftPadding - rightPadding ? Text.AlignRight
                                                                                       : Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: root.currentTab === index ? "#008aff" : "#666666"
                text: index === 0
                      ? root.lan("VL10132", "全部") + "(" + (root.allModel ? root.allModel.count : 0) + ")"
                      : root.lan("VL10522", "Velmora") + "(" + (root.velmoraModel ? root.velmoraModel.count : 0) + ")"
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.selectTab(index)
                }
            }
        }
    }
    Image {
        id: addButton
        objectName: "addContactButton"
        anchors.right: tabs.right
        anchors.verticalCenter: tabs.verticalCenter
        width: 18
        height: 18
        source: addArea.pressed ? "qrc:/im/image/skin/im/addContact_pressed.png"
                                : addArea.containsMouse ? "qrc:/im/image/skin/im/addContact_hover.png"
                                                        : "qrc:/im/image/skin/im/addContact_normal.png"
        ToolTip.text: root.lan("VL10340", "添加联系人")
        ToolTip.visible: addArea.containsMouse
        MouseArea {
            id: addArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: O_ImContactsMgr.contactsImpl().addContacts()
        }
    }
    Rectangle {
        id: line
        anchors.top: tabs.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: "#ebebeb"
    }
    VlStackView {
        id: stack
        objectName: "contactsStack"
        pageOwner: root
        cacheEnable: true
        anchors.top: line.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        Component.onCompleted: stack.switchPage(root.allKey)
    }
}
