// The content of the add-device dialog: the nine-digit id, written as
// ddd-ddd-ddd while typed, and the add and cancel buttons. Its
// AddBrambleDeviceImpl lives as long as the content.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

Item {
    id: root
    objectName: "addBrambleDeviceContainer"

    property alias impl: impl
    property alias idField: idField
    property alias addButton: addButton
    property alias cancelButton: cancelButton
    property alias busyOverlay: busyOverlay
    // The digits last handed to addDevice (for tests and the log).
    property string lastSentId: ""


    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    // Closes the dialog with its closing animation.
    function close() {
        var win = root.Window.window
        if (win && win.preClose)
            win.preClose()
    }
    // Empty, d to ddd, ddd-d to ddd-ddd and ddd-ddd-d to ddd-ddd-ddd stay;
    // anything else is rebuilt from its first nine digits.
    function formatId(text) {
        if (/^(\d{0,3}|\d{3}-\d{1,3}|\d{3}-\d{3}-\d{1,3})$/.test(text))
            return text
        var digits = text.replace(/\D/g, "").substring(0, 9)
        if (digits.length > 6)
            return digits.substring(0, 3) + "-" + digits.substring(3, 6) + "-" + digits.substring(6)
        if (digits.length > 3)
            return digits.substring(0, 3) + "-" + digits.substring(3)
        return digits
    }
    function complete(text) { return /^\d{3}-\d{3}-\d{3}$/.test(text) }
    function send() {
        root.lastSentId = idField.text.replace(/-/g, "")
        impl.addDevice(root.lastSentId)
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }
    // The window's content loader holds no focus of its own: the field
    // takes it here, so the id can be typed as soon as the dialog opens.
    Component.onCompleted: idField.forceActiveFocus()

    AddBrambleDeviceImpl {
        id: impl
        onSigToastMsg: {
            var win = root.Window.window
            if (toastMsg !== "" && win)
                VlToastMgr.showToast(win, false, toastMsg, 3000)
            if (needCloseWin)
                root.close()
        }
    }

    Text {
        id: label
        x: 12
        y: 25
        textFormat: Text.PlainText
        text: root.lan("VL10020", "Bramble ID")
        font.family: "Arial"
        font.pixelSize: 12
        color: "#333333"
    }
    TextField {
        id: idField
        objectName: "idField"
        anchors.top: label.bottom
        anchors.topMargin: 22
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 12
        height: 30
        focus: true
        selectByMouse: true
        placeholderText: root.lan("VL10446", "请输入9位设备ID")
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 12
        onTextChanged: {
            var formatted = root.formatId(text)
            if (formatted === text)
                return
            var cursor = cursorPosition
            var typedLength = text.length
            text = formatted
            // Shorter than what was typed: the cursor goes back where it was.
            if (formatted.length < typedLength)
                cursorPosition = Math.min(cursor, formatted.length)
        }
        Keys.onReturnPressed: root.send()
        Keys.onEnterPressed: root.send()
    }

    Item {
        id: bottomPanel
        anchors.bottom: parent.bottom
        width: parent.width
        height: 70
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            visible: bottomPanel.height >= 30
            VlButton {
                id: addButton
                objectName: "addButton"
                width: 80
                height: 30
                text: root.lan("VL10338", "添加")
                style: Styles.VlConfirmButtonStyle {}
                enabled: root.complete(idField.text)
                onClicked: root.send()
            }
            VlButton {
                id: cancelButton
                objectName: "cancelButton"
                width: 80
                height: 30
                text: root.lan("VL10170", "取消")
                onClicked: root.close()
            }
        }
    }

    // While the device service is asked, nothing below takes input.
    Rectangle {
        id: busyOverlay
        objectName: "busyOverlay"
        anchors.fill: parent
        visible: impl.loading
        color: "silver"
        opacity: 0.6
        Behavior on color { ColorAnimation { duration: 200 } }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: busyOverlay.visible
        }
    }
}
