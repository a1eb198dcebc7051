// The add page of the add-contact window: addresses typed or pasted,
// separated by semicolons (white space is removed as it is typed), the add
// button, and below the dotted line the Google and Outlook import buttons.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

Item {
    id: root
    objectName: "AddContacts"

    property string pageKey: "AddContacts"
    property var container: null
    property alias impl: impl
    property alias textArea: input
    property alias addButton: addButton

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function beforSwitchExit() { return true }
    function afterSwitchEnter() { if (root.container) root.container.setCloseOpaType(1) }

    AddContactsImpl {
        id: impl
        onSigImportFinished: {
            var win = root.Window.window
            if (tipMsg !== "" && win)
                VlToastMgr.showToast(win, false, tipMsg, 3000)
            if (successed && root.container)
                root.container.closeWindow()
        }
    }

    Item {
        id: upper
        objectName: "upperPanel"
        x: 30
        y: 11
        width: parent.width - 60
        height: 240
        visible: root.height >= upper.height
        Text {
            id: title
            width: 151
            height: 25
            textFormat: Text.PlainText
            color: "#666666"
            font.pixelSize: 14
            text: root.lan("VL10340", "添加联系人")
        }
        ScrollView {
            id: inputScroll
            anchors.top: title.bottom
            anchors.topMargin: 10
            width: parent.width
            height: parent.height - title.height - 10 - 50
            TextArea {
                id: input
                objectName: "addressInput"
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                placeholderText: root.lan("VL10455", "请输入多个邮箱地址，以分号间隔")
                color: "#666666"
                font.pixelSize: 12
                selectByMouse: true
                background: Rectangle { border.color: "#cccccc"; border.width: 1 }
                onTextChanged: {
                    if (/\s/.test(text)) {
                        text = text.replace(/\s/g, "")
                        cursorPosition = text.length
                    }
                }
            }
        }
        Item {
            anchors.top: inputScroll.bottom
            width: parent.width
            height: 50
            VlButton {
                id: addButton
                objectName: "addButton"
                anchors.right: parent.right
                y: parent.height / 2 + 10 - height / 2
                width: 100
                height: 30
                enabled: input.text !== ""
                text: root.lan("VL10338", "添加")
                style: Styles.VlConfirmButtonStyle {}
                onClicked: impl.addContactsByEnter(input.text)
            }
        }
    }
    VlDottedLine {
        id: dotted
        anchors.top: upper.bottom
        anchors.topMargin: 34
        x: 30
        width: parent.width - 60
        height: 1
        dottedColor: "#cccccc"
    }
    Item {
        id: lower
        objectName: "importPanel"
        anchors.bottom: parent.bottom
        x: 30
        width: parent.width - 60
        height: 160
        visible: root.height >= lower.height
        Text {
            id: importTitle
            textFormat: Text.PlainText
            color: "#666666"
            font.pixelSize: 14
            text: root.lan("VL10525", "导入联系人")
        }
        Row {
            anchors.top: importTitle.bottom
            anchors.topMargin: 10
            spacing: 9
            Repeater {
                model: [
                    { key: "VL10526", text: "导入Google联系人", picture: "importByGoogle", page: "GoogleContacts" },
                    { key: "VL10527", text: "导入Outlook联系人", picture: "importByOutlook", page: "OutlookContacts" }
                ]
                delegate: Rectangle {
                    objectName: "import_" + modelData.page
                    width: 140
                    height: 88
                    border.color: "#ebebeb"
                    border.width: 1
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 10
                        source: "qrc:/im/image/skin/im/" + modelData.picture
                                + (area.pressed ? "_Pressed.png" : area.containsMouse ? "_Hover.png" : "_Normal.png")
                    }
                    // A caption wider than the tile ("Import Outlook
                    // contacts") goes on two lines under the picture.
                    Text {
                        objectName: "caption"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 6
                        width: parent.width - 12
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        lineHeight: 0.9
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: "#666666"
                        text: root.lan(modelData.key, modelData.text)
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: if (root.container) root.container.switchPage(modelData.page)
                    }
                }
            }
        }
    }
    Rectangle {
        id: busyOverlay
        objectName: "busyOverlay"
        anchors.fill: parent
        visible: impl.loading
        color: impl.loading ? "silver" : "transparent"
        opacity: 0.6
        Behavior on color { ColorAnimation { duration: 200 } }
        BusyIndicator {
            anchors.centerIn: parent
            running: impl.loading
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }
}
