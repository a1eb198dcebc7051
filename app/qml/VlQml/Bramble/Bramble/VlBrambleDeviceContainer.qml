// The content of "My devices": the banner, the list of the user's devices
// with id and state (rename by clicking the name, remove from the context
// menu), and the add and refresh buttons. Its BrambleDeviceImpl lives as
// long as the content, which each show of the window makes anew.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import VlImpl 1.0

Item {
    id: root
    objectName: "brambleDeviceContainer"

    readonly property string imgDir: "qrc:/r7/image/skin/r7/"
    property var deviceModel: typeof O_BrambleDeviceMgr !== "undefined" && O_BrambleDeviceMgr
                              ? O_BrambleDeviceMgr.brambleModel() : null
    // The refresh that each show starts has ended once.
    property bool refreshed: false
    // The one open confirmation, or null.
    property var confirmPopup: null
    property alias impl: impl
    property alias deviceList: deviceList
    property alias emptyText: emptyText
    property alias busyOverlay: busyOverlay
    property alias contextMenu: contextMenu

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function showToast(text) {
        var win = root.Window.window
        if (text !== "" && win)
            VlToastMgr.showToast(win, false, text, 3000)
    }
    // "123-456-789" from the id's digits, grouped 3-3-rest.
    function idText(id) {
        var digits = String(id)
        if (digits.length <= 3)
            return digits
        if (digits.length <= 6)
            return digits.substring(0, 3) + "-" + digits.substring(3)
        return digits.substring(0, 3) + "-" + digits.substring(3, 6) + "-" + digits.substring(6)
    }
    function stateText(state) {
        switch (state) {
        case BrambleModelData.BRAMBLESTATUS_OFFLINE: return root.lan("VL10379", "离线")
        case BrambleModelData.BRAMBLESTATUS_FREE:
        case BrambleModelData.BRAMBLESTATUS_USED: return root.lan("VL10186", "在线")
        case BrambleModelData.BRAMBLESTATUS_INMEETING: return root.lan("VL10233", "忙碌")
        default: return root.lan("VL10219", "异常")
        }
    }
    function stateColor(state) {
        switch (state) {
        case BrambleModelData.BRAMBLESTATUS_OFFLINE:
        case BrambleModelData.BRAMBLESTATUS_EXCEPTION: return "#BFBFBF"
        case BrambleModelData.BRAMBLESTATUS_FREE:
        case BrambleModelData.BRAMBLESTATUS_USED: return "#00b12e"
        default: return "#ff0000"
        }
    }
    function grey(state) {
        return state === BrambleModelData.BRAMBLESTATUS_OFFLINE || state === BrambleModelData.BRAMBLESTATUS_EXCEPTION
    }
    // The delete entry: one confirmation at a time.
    function confirmDelete(rowData) {
        if (root.confirmPopup)
            return
        var com = Qt.createComponent("qrc:/VlQml/VlQml/Controls/Controls/VlNormalPopupWin.qml")
        var win = root.Window.window
        var popup = com.createObject(win, {
            "userData": rowData,
            "title": "",
            "width": win ? win.width : 360,
            "msg": root.lan("VL10373", "确定将%1删除？").replace("%1", rowData.brambleName),
            "cancelBtnText": root.lan("VL10178", "否"),
            "okBtnText": root.lan("VL10286", "是")
        })
        if (!popup)
            return
        root.confirmPopup = popup
        popup.okClicked.connect(function(data) { impl.delBramble(data.brambleId) })
        popup.signalRealClose.connect(function() {
            // The pop-up destroys itself.
            if (root.confirmPopup === popup)
                root.confirmPopup = null
        })
        if (win) {
            popup.x = win.x
            popup.y = win.y + (win.height - popup.height) / 2
        }
        popup.visible = true
        popup.preShow()
    }
    // The name editor of the row with this id.
    function editName(brambleId) {
        for (var i = 0; i < deviceList.count; ++i) {
            var item = deviceList.itemAtIndex(i)
            if (item && item.brambleId === brambleId) {
                item.startEdit()
                return
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }
    BrambleDeviceImpl {
        id: impl
        onSigErrorMsg: root.showToast(errorMsg)
        onLoadingChanged: if (!loading) root.refreshed = true
    }
    Component.onCompleted: impl.refresh()
    Component.onDestruction: if (root.confirmPopup) root.confirmPopup.destroy()

    Image {
        id: banner
        objectName: "banner"
        anchors.top: parent.top
        width: parent.width
        height: root.height < 150 ? 0 : 150
        fillMode: Image.PreserveAspectCrop
        source: root.imgDir + "mainr7-banner.png"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: if (impl.productSiteUrl.toString() !== "") Qt.openUrlExternally(impl.productSiteUrl)
        }
    }
    Rectangle {
        id: topLine
        anchors.top: banner.bottom
        anchors.topMargin: 10
        width: parent.width
        height: 1
        color: "#D6D6D6"
    }
    ScrollView {
        id: scroll
        anchors.top: topLine.bottom
        anchors.bottom: bottomLine.top
        width: parent.width
        clip: true
        visible: deviceList.count > 0 || impl.loading || !root.refreshed
        ScrollBar.vertical.width: 5
        ListView {
            id: deviceList
            objectName: "deviceList"
            model: root.deviceModel
            boundsBehavior: Flickable.StopAtBounds
            onContentYChanged: contextMenu.close()
            delegate: deviceRow
        }
    }
    Text {
        id: emptyText
        objectName: "emptyText"
        anchors.centerIn: scroll
        width: parent.width - 20
        horizontalAlignment: Text.AlignHCenter
        visible: !impl.loading && root.refreshed && deviceList.count === 0
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        text: root.lan("VL10302", "暂无设备")
        font.family: GlobalStyle.gFontFamily
        font.pixelSize: 16
        color: "#666666"
    }
    Rectangle {
        id: bottomLine
        anchors.bottom: bottomPanel.top
        width: parent.width
        height: 1
        color: "#ebebeb"
    }
    Item {
        id: bottomPanel
        anchors.bottom: parent.bottom
        width: parent.width
        height: root.height < 62 ? 0 : 62
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            ImageButton {
                objectName: "addButton"
                name: "minr7-addr7"
                tip: root.lan("VL10342", "添加设备")
                onClicked: impl.addDevice()
            }
            ImageButton {
                objectName: "refreshButton"
                name: "minr7-refresh"
                tip: root.lan("VL10153", "刷新")
                onClicked: impl.refresh()
            }
        }
    }

    Menu {
        id: contextMenu
        objectName: "contextMenu"
        width: 120
        property var rowData: null
        MenuItem {
            objectName: "editEntry"
            text: root.lan("VL10392", "编辑")
            onTriggered: if (contextMenu.rowData) root.editName(contextMenu.rowData.brambleId)
        }
        MenuItem {
            objectName: "deleteEntry"
            text: root.lan("VL10146", "删除")
            onTriggered: if (contextMenu.rowData) root.confirmDelete(contextMenu.rowData)
        }
    }

    Component {
        id: deviceRow
        Rectangle {
            id: rowItem
            readonly property int brambleId: model.brambleId
            readonly property string brambleName: model.brambleName
            readonly property int brambleStatus: model.brambleStatus
            property alias nameEditor: nameEditor
            width: ListView.view ? ListView.view.width : 350
            height: 81
            color: "white"

            function startEdit() {
                nameEditor.text = rowItem.brambleName
                nameEditor.visible = true
                nameEditor.forceActiveFocus()
            }
            // Leaving the editor: a blank name keeps it open with a toast,
            // any other goes to the device.
            function finishEdit() {
                if (!nameEditor.visible)
                    return
                var name = nameEditor.text.trim()
                if (name === "") {
                    root.showToast(root.lan("VL10466", "输入设备名称"))
                    nameEditor.forceActiveFocus()
                    return
                }
                nameEditor.visible = false
                impl.editBrambleName(rowItem.brambleId, name)
            }
            Component.onDestruction: contextMenu.close()

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: {
                    contextMenu.rowData = { "brambleId": rowItem.brambleId, "brambleName": rowItem.brambleName,
                                            "brambleStatus": rowItem.brambleStatus }
                    contextMenu.popup()
                }
            }
            Image {
                anchors.left: parent.left
                anchors.leftMargin: 15
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                source: root.imgDir + (rowItem.brambleStatus === BrambleModelData.BRAMBLESTATUS_OFFLINE
                                       ? "R7Logo_offline.png" : "R7Logo.png")
            }
            Text {
                id: nameText
                objectName: "nameText"
                anchors.left: parent.left
                anchors.leftMargin: 65
                anchors.right: parent.right
                anchors.rightMargin: 80
                anchors.top: parent.top
                anchors.bottom: parent.verticalCenter
                verticalAlignment: Text.AlignBottom
                visible: !nameEditor.visible
                textFormat: Text.PlainText
                elide: Text.ElideRight
                text: rowItem.brambleName
                font.family: GlobalStyle.gFontFamily
                font.pixelSize: 14
                color: root.grey(rowItem.brambleStatus) ? "#BFBFBF" : "#333333"
                MouseArea {
                    anchors.fill: parent
                    onClicked: rowItem.startEdit()
                }
            }
            TextInput {
                id: nameEditor
                objectName: "nameEditor"
                anchors.fill: nameText
                verticalAlignment: TextInput.AlignBottom
                visible: false
                maximumLength: 24
                selectByMouse: true
                selectionColor: "#3399ff"
                selectedTextColor: "white"
                font: nameText.font
                color: nameText.color
                clip: true
                Keys.onReturnPressed: nameEditor.focus = false
                Keys.onEnterPressed: nameEditor.focus = false
                onActiveFocusChanged: if (!activeFocus) rowItem.finishEdit()
            }
            Text {
                objectName: "idText"
                anchors.left: nameText.left
                anchors.right: nameText.right
                anchors.top: parent.verticalCenter
                anchors.topMargin: 6
                verticalAlignment: Text.AlignTop
                textFormat: Text.PlainText
                text: "ID:" + root.idText(rowItem.brambleId)
                font.family: GlobalStyle.gFontFamily
                font.pixelSize: 12
                color: root.grey(rowItem.brambleStatus) ? "#BFBFBF" : "#666666"
            }
            Text {
                objectName: "stateText"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 60
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                text: root.stateText(rowItem.brambleStatus)
                font.family: GlobalStyle.gFontFamily
                font.pixelSize: 14
                color: root.stateColor(rowItem.brambleStatus)
            }
            Rectangle {
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.leftMargin: 15
                anchors.right: parent.right
                anchors.rightMargin: 15
                height: 1
                color: "#D6D6D6"
            }
        }
    }

    // A button of three pictures: <name>-normal, -hover and -pressed.
    component ImageButton: Image {
        id: button
        property string name
        property string tip
        signal clicked()
        width: 65
        height: 35
        fillMode: Image.Pad
        source: root.imgDir + name + (area.pressed ? "-pressed.png" : area.containsMouse ? "-hover.png" : "-normal.png")
        ToolTip.visible: area.containsMouse && tip !== ""
        ToolTip.text: tip
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.clicked()
        }
    }

    // While an operation waits, nothing below takes input.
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
