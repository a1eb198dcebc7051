// The settings window's content: the page list on the left, the page stack
// and the OK / Cancel row on the right. OK saves every page shown during this
// opening, in the order they were first shown; Cancel resets them all.
import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

VlContent {
    id: root
    objectName: "systemSettingContainer"

    // Read once, at creation: a later opener changes the manager's keys, not this page.
    property string initPageKey: ""
    property string audioInitPageKey: ""
    property bool okVisible: true
    property bool cancelVisible: true
    // Pages in the order they were first shown during this opening.
    property var visitedPages: []
    property alias impl: impl
    property alias stack: stack
    property alias navList: navList
    property alias okButton: okButton
    property alias cancelButton: cancelButton

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    // The stack's page owner.
    function compareItemObject(item, key) { return item !== null && item !== undefined && item.pageKey === key }
    function createItemObject(pageKey, parentItem) {
        var component = Qt.createComponent(pageKey + ".qml")
        if (component.status !== Component.Ready) {
            console.warn("settings page not loaded:", pageKey, component.errorString())
            return null
        }
        var page = component.createObject(parentItem, { "pageKey": pageKey, "container": root })
        if (page) {
            var list = visitedPages
            list.push(page)
            visitedPages = list
        }
        return page
    }

    function switchToRow(index) {
        var key = impl.getModel().getPageKey(index)
        if (key === "")
            return false
        navList.currentIndex = index
        return stack.switchPage(key)
    }

    function saveAll() {
        for (var i = 0; i < visitedPages.length; ++i)
            if (typeof visitedPages[i].save === "function")
                visitedPages[i].save()
    }
    function resetAll() {
        for (var i = 0; i < visitedPages.length; ++i)
            if (typeof visitedPages[i].reset === "function")
                visitedPages[i].reset()
    }
    // Closes the window with its closing animation.
    function closeWindow() {
        var win = root.Window.window
        if (win && win.preClose)
            win.preClose()
    }
    function ok() {
        saveAll()
        closeWindow()
    }
    function cancel() {
        resetAll()
        closeWindow()
    }

    SystemSettingImpl { id: impl }

    Component.onCompleted: {
        initPageKey = O_SystemSettingMgr.initPageKey
        audioInitPageKey = O_SystemSettingMgr.audioInitPageKey
        impl.setInitPageKey(initPageKey)
        impl.loadNavigationList()
        var model = impl.getModel()
        navList.currentIndex = -1
        for (var i = 0; i < model.count(); ++i) {
            if (model.getPageKey(i) === initPageKey) {
                navList.currentIndex = i
                break
            }
        }
        stack.switchPage(initPageKey)
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.okVisible
        onActivated: root.ok()
    }

    Rectangle {
        id: navPanel
        objectName: "settingNavPanel"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 140
        color: "#e9f8ff"
        border.color: "#cce2ed"

        ListView {
            id: navList
            objectName: "settingNavList"
            anchors.fill: parent
            anchors.margins: 1
            interactive: false
            model: impl.getModel()
            delegate: Item {
                id: row
                objectName: "settingNavRow_" + model.pageKey
                width: navList.width
                height: 60
                readonly property bool current: ListView.isCurrentItem
                Rectangle {
                    anchors.fill: parent
                    color: row.current ? "white" : "transparent"
                }
                Rectangle {
                    anchors.fill: parent
                    color: "#b3e5ff"
                    opacity: rowMouse.containsMouse && !row.current ? 0.4 : 0
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                }
                Rectangle {
                    anchors.left: parent.left
                    width: 4
                    height: parent.height
                    color: "#00aeff"
                    visible: row.current
                }
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.lan(model.lanKey, model.lanDefault)
                    font.family: GlobalStyle.gFontFamily
                    font.pointSize: TF.pi2Po(14)
                    color: row.current ? "#00aeff" : "#333333"
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.switchToRow(index)
                }
            }
        }
    }

    Item {
        id: pageArea
        anchors.left: navPanel.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: buttonRow.top
        clip: true
        VlStackView {
            id: stack
            objectName: "settingStack"
            anchors.fill: parent
            pageOwner: root
        }
    }

    Item {
        id: buttonRow
        objectName: "settingButtonRow"
        anchors.left: navPanel.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 52
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 20
            layoutDirection: Qt.RightToLeft
            VlButton {
                id: okButton
                objectName: "settingOkButton"
                width: 100
                height: 30
                visible: root.okVisible
                text: root.lan("VL10372", "确定")
                style: Styles.VlConfirmButtonStyle {}
                onClicked: root.ok()
            }
            VlButton {
                id: cancelButton
                objectName: "settingCancelButton"
                width: 100
                height: 30
                visible: root.cancelVisible
                text: root.lan("VL10170", "取消")
                onClicked: root.cancel()
            }
        }
    }
}
