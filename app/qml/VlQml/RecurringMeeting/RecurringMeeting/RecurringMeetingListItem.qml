// One recurring meeting: title, scheduled start, description, number and a
// summary of its rule; a double click opens its details, the right button a
// menu to open, edit or end the repetition (not for the meeting running now).
import QtQuick 2.15
import QtQuick.Controls 2.15
import Controls 1.0
import Globle 1.0

Rectangle {
    id: root

    property var roomId: 0
    property string roomNum
    property string theme
    property string desc
    property string timeZone
    property var hopeStartTime: 0
    property var hopeEndTime: 0
    property var repeatInfo: null
    property var impl: null
    property var status: null

    readonly property bool isRunningNow: root.status ? (root.status.isInMeeting
                                                        && String(root.status.curRoomNo) === String(root.roomNum))
                                                     : false

    property alias menu: menu
    property alias menuDetails: menuDetails
    property alias menuEdit: menuEdit
    property alias menuCancel: menuCancel

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function call(method, arg) {
        if (root.impl && typeof root.impl[method] === "function")
            root.impl[method](arg)
    }
    function cancelRepeat() {
        if (root.impl && typeof root.impl.cancel === "function")
            root.impl.cancel(root.roomId, root.theme, Number(root.hopeStartTime), Number(root.hopeEndTime),
                             root.timeZone, root.desc)
    }

    height: column.height + 20
    color: mouse.containsMouse ? "#f5f9fc" : "transparent"

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onDoubleClicked: {
            if (mouse.button === Qt.LeftButton)
                root.call("details", root.roomId)
        }
        onClicked: {
            if (mouse.button === Qt.RightButton)
                menu.userOpen(mouse.x, mouse.y)
        }
    }

    Column {
        id: column
        x: 20
        y: 10
        width: root.width - 40
        spacing: 4
        Text {
            objectName: "itemTheme"
            width: parent.width
            text: root.theme
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 14
            color: "#333333"
        }
        Text {
            objectName: "itemTime"
            text: QmlJsFun.formatTime(Number(root.hopeStartTime), GlobalStyle.gTimeMode, O_VlLan.curLanIndex)
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 12
            color: "#666666"
        }
        Text {
            objectName: "itemDesc"
            width: parent.width
            visible: root.desc.length > 0
            text: root.desc
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 12
            color: "#999999"
        }
        Text {
            objectName: "itemNumber"
            text: root.lan("VL10077", "会议室号:") + " " + root.roomNum
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 12
            color: "#999999"
        }
        Text {
            objectName: "itemRule"
            width: parent.width
            text: root.lan("VL00851", "循环:") + " "
                  + TF.returnRecRoluStr(root.repeatInfo, new Date(Number(root.hopeStartTime) * 1000))
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 12
            color: "#999999"
        }
    }

    VlMenu {
        id: menu
        VlMenuItem {
            id: menuDetails
            text: root.lan("VL10317", "详情")
            onTriggered: root.call("details", root.roomId)
        }
        VlMenuItem {
            id: menuEdit
            enabled: !root.isRunningNow
            text: root.lan("VL10392", "编辑")
            onTriggered: root.call("edit", root.roomId)
        }
        VlMenuItem {
            id: menuCancel
            enabled: !root.isRunningNow
            text: root.lan("VL00853", "取消循环")
            onTriggered: root.cancelRepeat()
        }
    }
}
