// The invitation window's content: two tabs (invite contacts, invite by
// e-mail) over a stack of cached pages, and the details of the manager's
// room, loaded when the window has been shown and again for every room set.
import QtQuick 2.15
import Controls 1.0
import Globle 1.0
import VlImpl 1.0

VlContent {
    id: root
    objectName: "InvitationContainer"

    readonly property string firstPageKey: "InviteByContacts"
    property var window: null
    property string currentPageKey: ""
    property alias stack: stack
    property alias detail: detail
    readonly property var meetingInfo: detail.meetingInfo
    readonly property bool detailLoading: detail.loading

    // The window has been shown: pages start over, the details load.
    signal shown()

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function compareItemObject(item, pageKey) { return item && item.pageKey === pageKey }
    function createItemObject(pageKey, parentItem) {
        var component = Qt.createComponent(pageKey + ".qml")
        if (component.status !== Component.Ready) {
            console.warn("page not loaded:", pageKey, component.errorString())
            return null
        }
        return component.createObject(parentItem, { "pageKey": pageKey, "container": root })
    }
    function switchPage(pageKey) {
        if (!stack.switchPage(pageKey))
            return false
        root.currentPageKey = pageKey
        return true
    }
    function loadDetails() { detail.load(O_InvitationMgr.roomId) }
    function windowShown() {
        root.loadDetails()
        root.shown()
    }
    function closeWindow() { if (root.window) root.window.preClose() }
    function showToast(text) {
        if (text && text.length > 0)
            VlToastMgr.showToast(root.window, false, text, 3000)
    }

    MeetingDetailImpl {
        id: detail
        onSignLoadError: function(strError) { root.showToast(strError) }
    }

    VlTab {
        id: tabs
        objectName: "invitationTabs"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        spacing: 30
        curSelectItem: root.currentPageKey === "InviteByEmail" ? emailTab : contactsTab

        InvitationTabItem {
            id: contactsTab
            objectName: "contactsTab"
            width: root.width / 4
            text: root.lan("VL10623", "联系人邀请")
            selected: root.currentPageKey === "InviteByContacts"
            onClicked: root.switchPage("InviteByContacts")
        }
        InvitationTabItem {
            id: emailTab
            objectName: "emailTab"
            width: root.width / 4
            text: root.lan("VL10488", "通过邮件邀请")
            selected: root.currentPageKey === "InviteByEmail"
            onClicked: root.switchPage("InviteByEmail")
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        y: tabs.y + tabs.height
        height: 1
        color: "#ebebeb"
    }

    VlStackView {
        id: stack
        objectName: "invitationStack"
        anchors.fill: parent
        anchors.topMargin: tabs.y + tabs.height + 1
        cacheEnable: true
        pageOwner: root
        Component.onCompleted: root.switchPage(root.firstPageKey)
    }

    Connections {
        target: O_InvitationMgr
        function onRoomIdChanged() {
            root.switchPage(root.firstPageKey)
            root.loadDetails()
        }
    }
}
