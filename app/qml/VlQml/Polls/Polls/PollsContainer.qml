// The polls window's content: a page stack that starts with the page the
// manager names, and a busy overlay while a poll request is out.
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import Controls 1.0
import Styles 1.0 as Styles
import Globle 1.0

VlContent {
    id: root
    objectName: "PollsContainer"

    property var window: null
    readonly property var titleBar: window ? window.titleBarObj : null
    property alias stack: stack

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function compareItemObject(item, pageKey) { return item && item.pageKey === pageKey }
    function createItemObject(pageKey, parentItem) {
        var component = Qt.createComponent(pageKey + ".qml")
        if (component.status !== Component.Ready) {
            console.warn("page not loaded:", pageKey, component.errorString())
            return null
        }
        return component.createObject(parentItem, { pageKey: pageKey, container: root })
    }
    function switchPage(pageKey) { return stack.switchPage(pageKey) }
    function setTitle(text) { if (root.window) root.window.title = text }
    function setCloseOpaType(type) { if (root.titleBar) root.titleBar.closeOpaType = type }
    function closeWindow() { if (root.window) root.window.preClose() }

    VlStackView {
        id: stack
        objectName: "pollsStack"
        anchors.fill: parent
        cacheEnable: false
        pageOwner: root
        Component.onCompleted: {
            var page = root.createItemObject(O_PollsWinMgr.initPageKey, stack)
            if (page) {
                stack.push({ "item": page, "destroyOnPop": true, "immediate": true })
                stack.callEnter()
            }
        }
    }

    Connections {
        target: root.titleBar
        function onCloseClicked() { root.switchPage("PollsList") }
    }
    Connections {
        target: O_PollsWinMgr
        function onVoteNowPollIdChanged() {
            if (O_PollsWinMgr.initPageKey !== "PollsList")
                return
            if (root.switchPage("Polling") && stack.currentItem)
                stack.currentItem.pollId = O_PollsWinMgr.voteNowPollId
        }
    }

    Rectangle {
        id: busy
        objectName: "pollsBusy"
        anchors.fill: parent
        visible: O_PollsImpl.loading
        color: "silver"
        opacity: 0.6
        Behavior on color { ColorAnimation { duration: 200 } }
        C1.BusyIndicator {
            anchors.centerIn: parent
            running: busy.visible
            style: Styles.VlBusyIndicatorStyle {}
        }
        MouseArea {
            anchors.fill: parent
            enabled: busy.visible
        }
    }
}
