// Content of the home window: the user panel with its menus, the page stack
// and the tab bar.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import Search 1.0

Rectangle {
    id: container

    readonly property var impl: O_vlMainWinMgr.mainWinImpl()
    readonly property var loginUser: O_LoginUserMgr.loginUser()
    readonly property var searchMgr: typeof O_SearchMgr !== "undefined" ? O_SearchMgr : null
    property alias pageStack: stack
    property alias userMenu: userMenu
    property alias moreMenu: moreMenu
    property alias newFlagVisible: newFlag.visible

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    // Puts a text into the search box (which searches it) and binds the box
    // to the search key again.
    function setSearchText(value) {
        searchField.text = value
        searchField.text = Qt.binding(function () { return container.searchMgr ? container.searchMgr.searchRealKey : "" })
    }
    function compareItemObject(item, pageKey) { return item && item.pageKey === pageKey }
    function createItemObject(pageKey, parentItem) {
        var component = Qt.createComponent(pageKey + ".qml")
        if (component.status !== Component.Ready) {
            console.warn("page not loaded:", pageKey, component.errorString())
            return null
        }
        return component.createObject(parentItem, { pageKey: pageKey })
    }
    function switchTo(pageKey) {
        if (!stack.switchPage(pageKey))
            return
        if (pageKey === "VlMainMeetingList")
            newFlag.visible = false
    }

    color: GlobalStyle.gBkColor

    Item {
        id: topPanel
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 17
        anchors.rightMargin: 17
        height: 70 + 30

        Rectangle {
            id: badge
            width: 40
            height: 40
            radius: 20
            anchors.verticalCenter: parent.verticalCenter
            color: container.loginUser && container.loginUser.headColor !== "" ? container.loginUser.headColor : "#00a0e9"
            Text {
                anchors.centerIn: parent
                color: "#ffffff"
                text: container.loginUser ? container.loginUser.displayName.charAt(0) : ""
            }
        }
        Text {
            id: userName
            objectName: "userName"
            anchors.left: badge.right
            anchors.leftMargin: 10
            anchors.right: deviceButton.left
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: container.loginUser ? container.loginUser.displayName : ""
            MouseArea {
                anchors.fill: parent
                onClicked: userMenu.popup()
            }
        }
        Menu {
            id: userMenu
            objectName: "userMenu"
            MenuItem {
                objectName: "menuMyPlan"
                text: container.lan("VL10240", "我的套餐")
                onTriggered: container.impl.myPlan()
            }
            MenuItem {
                objectName: "menuUpdatePlan"
                text: container.lan("VL10158", "升级")
                onTriggered: container.impl.updatePlan()
            }
            MenuItem {
                objectName: "menuLogout"
                text: container.lan("VL10330", "注销")
                enabled: !O_vlMeetingStatus.isInMeeting
                onTriggered: container.impl.logout()
            }
        }
        Rectangle {
            id: deviceButton
            objectName: "deviceButton"
            width: 24
            height: 24
            anchors.right: moreButton.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            color: "transparent"
            Image {
                anchors.fill: parent
                source: "qrc:/new/prefix1/image/skin/HomeDevice" + (deviceButtonArea.containsMouse ? "Hover" : "Normal") + ".png"
            }
            MouseArea {
                id: deviceButtonArea
                hoverEnabled: true
                anchors.fill: parent
                onClicked: container.impl.brambleDevice()
            }
        }
        Rectangle {
            id: moreButton
            objectName: "moreButton"
            width: 24
            height: 24
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            color: "transparent"
            Image {
                anchors.fill: parent
                source: "qrc:/new/prefix1/image/skin/HomeMore" + (moreButtonArea.containsMouse ? "Hover" : "Normal") + ".png"
            }
            MouseArea {
                id: moreButtonArea
                hoverEnabled: true
                anchors.fill: parent
                onClicked: moreMenu.popup()
            }
        }
        Menu {
            id: moreMenu
            objectName: "moreMenu"
            MenuItem {
                objectName: "menuSystemSetting"
                text: container.lan("VL10384", "系统设置")
                onTriggered: container.impl.systemSetting()
            }
            MenuItem {
                objectName: "menuOnlineSupport"
                text: container.lan("VL00831", "在线支持")
                onTriggered: container.impl.onlineSupport()
            }
            MenuItem {
                objectName: "menuHelp"
                text: container.lan("VL10209", "帮助")
                onTriggered: container.impl.help()
            }
            MenuItem {
                objectName: "menuCheckUpdate"
                text: container.lan("VL10320", "检查更新")
                onTriggered: container.impl.checkUpdate()
            }
            MenuItem {
                objectName: "menuAbout"
                text: container.lan("VL10141", "关于Velmora")
                onTriggered: container.impl.about()
            }
        }
    }

    TextField {
        id: searchField
        objectName: "searchField"
        anchors.top: topPanel.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        height: 30
        anchors.rightMargin: searchCancel.visible ? searchCancel.width + 16 : 10
        placeholderText: container.lan("VL00933", "搜索")
        maximumLength: 63
        text: container.searchMgr ? container.searchMgr.searchRealKey : ""
        onActiveFocusChanged: if (activeFocus) searchPanel.open = true
        // Also an empty key: it replaces a pending search for the last
        // deleted letter.
        onTextChanged: {
            var key = text.replace(/^\s+/, "")
            searchPanel.text = key
            if (container.searchMgr)
                container.searchMgr.search(key)
        }
    }
    Text {
        id: searchCancel
        objectName: "searchCancel"
        visible: searchPanel.open
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: searchField.verticalCenter
        color: "#00a0e9"
        text: container.lan("VL00041", "取消")
        ToolTip.text: container.lan("VL00041", "取消")
        ToolTip.visible: cancelArea.containsMouse
        MouseArea {
            id: cancelArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                container.setSearchText("")
                searchField.focus = false
                searchPanel.open = false
            }
        }
    }

    VlStackView {
        id: stack
        objectName: "pageStack"
        anchors.top: searchField.bottom
        anchors.topMargin: 10
        anchors.bottom: bottomPanel.top
        anchors.left: parent.left
        anchors.right: parent.right
    }

    VlSearchContainer {
        id: searchPanel
        objectName: "searchPanel"
        z: 1
        anchors.top: searchField.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        // Down to the tab bar, which stays in reach.
        implicitHeight: bottomPanel.y - searchField.y - searchField.height
        onHistorySelected: container.setSearchText(text)
    }

    Row {
        id: bottomPanel
        objectName: "tabBar"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64

        Repeater {
            model: [
                { key: "VL10071", text: "主页", page: "VlMainHome", icon: "HomeTabHome" },
                { key: "VL10076", text: "会议", page: "VlMainMeetingList", icon: "HomeTabMeeting" },
                { key: "VL00384", text: "消息", page: "VlMainChats", icon: "HomeTabChats" },
                { key: "VL10484", text: "通讯录", page: "VlMainContacts", icon: "HomeTabContacts" }
            ]
            delegate: Item {
                id: tab
                objectName: "tab_" + modelData.page
                property string toolTipText: container.lan(modelData.key, modelData.text)
                readonly property bool selected: stack.currentItem !== null && stack.currentItem !== undefined
                                                 && stack.currentItem.pageKey === modelData.page
                width: bottomPanel.width / 4
                height: bottomPanel.height
                ToolTip.text: toolTipText
                ToolTip.visible: tabArea.containsMouse
                Image {
                    id: tabIcon
                    objectName: "tabIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: 10
                    width: 28
                    height: 28
                    source: "qrc:/new/prefix1/image/skin/" + modelData.icon + (tab.selected ? "Selected" : "Normal") + ".png"
                }
                Text {
                    objectName: "tabText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: tabIcon.bottom
                    anchors.topMargin: 2
                    font.pixelSize: 12
                    color: tab.selected ? "#00aeff" : "#999999"
                    text: tab.toolTipText
                }
                MouseArea {
                    id: tabArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: container.switchTo(modelData.page)
                }
            }
        }
    }
    Rectangle {
        id: newFlag
        objectName: "newFlag"
        visible: false
        width: 8
        height: 8
        radius: 4
        color: "#ff4d4f"
        x: bottomPanel.width / 4 * 2 - 16
        y: bottomPanel.y + 12
    }
    Rectangle {
        id: unreadBadge
        objectName: "unreadBadge"
        // The total of unread chat messages.
        property int unread: O_ChatsDataMgr ? O_ChatsDataMgr.chatsListModel().allUnReadCount : 0
        visible: unread > 0
        x: bottomPanel.width / 4 * 3 - 36
        y: bottomPanel.y + 6
        width: 30
        height: 18
        radius: 9
        color: "#f74c31"
        Text {
            objectName: "unreadBadgeText"
            anchors.centerIn: parent
            color: "#ffffff"
            font.pixelSize: 12
            text: unreadBadge.unread > 99 ? "99+" : unreadBadge.unread
        }
    }

    // What the contacts could not do is said over the home window.
    Connections {
        target: O_ImContactsMgr.contactsImpl()
        function onSigErrorMsg(errorMsg) {
            if (errorMsg.length > 0)
                VlToastMgr.showToast(container.Window.window, false, errorMsg, 3000)
        }
    }
    Connections {
        target: container.impl
        function onSignalNewMeetingMsg() {
            newFlag.visible = !(stack.currentItem && stack.currentItem.pageKey === "VlMainMeetingList")
        }
    }

    Component.onCompleted: switchTo("VlMainHome")
}
