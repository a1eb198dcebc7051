// The content of the in-meeting audio window: the call-in page and the audio
// test under two tabs (the tabs hidden while the meeting's audio is bound to
// a terminal), and an OK button that saves the page shown and closes the
// window.
import QtQuick 2.15
import Controls 1.0
import Globle 1.0

VlContent {
    id: root
    objectName: "MeetingAudioContainer"
    property string currentKey: ""
    property var visitedPages: []
    property alias stack: stack
    property alias okButton: okButton
    // Called after OK (the window closes itself).
    signal closeRequested()

    readonly property bool bound: O_vlMeetingStatus !== null && O_vlMeetingStatus !== undefined
                                  && O_vlMeetingStatus.isBindTerminal
    readonly property bool r7Meeting: O_vlMeetingStatus !== null && O_vlMeetingStatus !== undefined
                                      && O_vlMeetingStatus.isR7Meeting
    readonly property string testUrl: GlobalStyle.macUiDebug || (Qt.platform.os === "osx" && !r7Meeting)
                                      ? "qrc:/VlQml/VlQml/Setting/Setting/Page_AudioSettingMac"
                                      : "qrc:/VlQml/VlQml/Setting/Setting/Page_AudioSetting"
    readonly property var tabs: [
        { "pageKey": "qrc:/VlQml/VlQml/Setting/Setting/PhoneCallContent", "lanKey": "VL00916", "lanDefault": "电话呼入" },
        { "pageKey": "test", "lanKey": "VL10333", "lanDefault": "测试音频" }
    ]
    readonly property string phoneUrl: tabs[0].pageKey
    // Not a settings window: the pages' window buttons are the container's.
    property bool okVisible: true
    property bool cancelVisible: false
    property string audioInitPageKey: ""

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function keyOf(tabKey) { return tabKey === "test" ? testUrl : tabKey }
    function tabOf(pageKey) { return pageKey === phoneUrl ? phoneUrl : "test" }
    function compareItemObject(item, key) { return item !== null && item !== undefined && item.pageKey === key }
    function createItemObject(pageKey, parentItem) {
        var component = Qt.createComponent(pageKey + ".qml")
        if (component.status !== Component.Ready) {
            console.warn("audio page not loaded:", pageKey, component.errorString())
            return null
        }
        var sub = component.createObject(parentItem, { "pageKey": pageKey, "container": root })
        if (sub) {
            var list = visitedPages
            list.push(sub)
            visitedPages = list
        }
        return sub
    }
    function showTab(tabKey) {
        var pageKey = keyOf(tabKey)
        if (!stack.switchPage(pageKey))
            return false
        currentKey = pageKey
        return true
    }
    function ok() {
        var cur = stack.currentItem
        if (cur && typeof cur.save === "function")
            cur.save()
        closeRequested()
    }

    onBoundChanged: {
        if (bound && currentKey !== phoneUrl)
            showTab(phoneUrl)
    }
    onTestUrlChanged: {
        if (currentKey !== "" && currentKey !== phoneUrl)
            showTab("test")
    }
    Component.onCompleted: showTab(phoneUrl)

    Row {
        id: tabBar
        objectName: "meetingAudioTabBar"
        anchors.top: parent.top
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.leftMargin: 90
        anchors.right: parent.right
        anchors.rightMargin: 90
        height: root.bound ? 0 : 40
        visible: !root.bound
        clip: true
        spacing: 100
        Behavior on height { NumberAnimation { duration: 80 } }
        Repeater {
            model: root.tabs
            delegate: Text {
                objectName: "meetingAudioTab_" + index
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: root.lan(modelData.lanKey, modelData.lanDefault)
                font.family: GlobalStyle.gFontFamily
                font.pointSize: TF.pi2Po(14)
                color: root.tabOf(root.currentKey) === modelData.pageKey ? "#008aff" : "#666666"
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.showTab(modelData.pageKey)
                }
            }
        }
    }
    Rectangle {
        id: line
        anchors.top: tabBar.bottom
        width: parent.width
        height: 1
        visible: !root.bound
        color: "#ebebeb"
    }
    VlStackView {
        id: stack
        objectName: "meetingAudioStack"
        anchors.top: line.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomRow.visible ? bottomRow.top : parent.bottom
        pageOwner: root
    }
    Item {
        id: bottomRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 54
        visible: root.height > height
        VlButton {
            id: okButton
            objectName: "meetingAudioOk"
            width: 100
            height: 30
            anchors.centerIn: parent
            text: root.lan("VL10372", "确定")
            onClicked: root.ok()
        }
        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: bottomRow.visible
            onActivated: root.ok()
        }
    }
}
