// The audio entry of the settings window: the call-in page and the audio
// page under two tabs, opening on O_SystemSettingMgr.audioInitPageKey. The
// window's buttons follow the tab: OK only on the call-in page, none on the
// macOS page. While the meeting's audio is bound to a terminal the tabs are
// hidden and the call-in page shown.
import QtQuick 2.15
import Controls 1.0
import Globle 1.0

SettingPage {
    id: page
    objectName: "Page_AudioSettingContainer"
    property string currentKey: ""
    property var visitedPages: []
    property alias stack: stack

    readonly property bool bound: O_vlMeetingStatus !== null && O_vlMeetingStatus !== undefined
                                  && O_vlMeetingStatus.isBindTerminal
    readonly property bool r7Meeting: O_vlMeetingStatus !== null && O_vlMeetingStatus !== undefined
                                      && O_vlMeetingStatus.isR7Meeting
    readonly property bool macPage: (GlobalStyle.macUiDebug || Qt.platform.os === "osx") && !r7Meeting
    readonly property string audioKey: macPage ? "Page_AudioSettingMac" : "Page_AudioSetting"
    readonly property var tabs: [
        { "pageKey": "PhoneCallContent", "lanKey": "VL00916", "lanDefault": "电话呼入" },
        { "pageKey": "Page_AudioSetting", "lanKey": "VL10508", "lanDefault": "音频" }
    ]
    // The tab's page: the audio tab shows the page of the platform.
    function keyOf(tabKey) { return tabKey === "Page_AudioSetting" ? audioKey : tabKey }
    function tabOf(pageKey) { return pageKey === "PhoneCallContent" ? "PhoneCallContent" : "Page_AudioSetting" }

    onBoundChanged: {
        if (bound && currentKey !== "PhoneCallContent")
            showTab("PhoneCallContent")
    }
    onAudioKeyChanged: {
        if (currentKey === "Page_AudioSetting" || currentKey === "Page_AudioSettingMac")
            showTab(audioKey)
    }

    function compareItemObject(item, key) { return item !== null && item !== undefined && item.pageKey === key }
    function createItemObject(pageKey, parentItem) {
        var component = Qt.createComponent(pageKey + ".qml")
        if (component.status !== Component.Ready) {
            console.warn("settings page not loaded:", pageKey, component.errorString())
            return null
        }
        var sub = component.createObject(parentItem, { "pageKey": pageKey, "container": page.container })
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
        applyButtons()
        return true
    }
    function applyButtons() {
        if (!page.container)
            return
        page.container.okVisible = currentKey !== "Page_AudioSettingMac"
        page.container.cancelVisible = currentKey !== "PhoneCallContent" && currentKey !== "Page_AudioSettingMac"
    }

    function load() {
        var first = page.container && page.container.audioInitPageKey !== "" ? page.container.audioInitPageKey
                                                                              : "PhoneCallContent"
        showTab(bound ? "PhoneCallContent" : first)
    }
    function afterSwitchEnter() {
        if (!loaded) {
            loaded = true
            load()
        } else {
            applyButtons()
        }
    }
    function beforSwitchExit() {
        if (page.container) {
            page.container.okVisible = true
            page.container.cancelVisible = true
        }
        return true
    }
    function save() {
        for (var i = 0; i < visitedPages.length; ++i)
            if (typeof visitedPages[i].save === "function")
                visitedPages[i].save()
        return true
    }
    function reset() {
        for (var i = 0; i < visitedPages.length; ++i)
            if (typeof visitedPages[i].reset === "function")
                visitedPages[i].reset()
        return true
    }

    Row {
        id: tabBar
        objectName: "audioTabBar"
        anchors.top: parent.top
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.leftMargin: 90
        anchors.right: parent.right
        anchors.rightMargin: 90
        height: page.bound ? 0 : 40
        visible: !page.bound
        clip: true
        spacing: 100
        Behavior on height { NumberAnimation { duration: 80 } }
        Repeater {
            model: page.tabs
            delegate: Text {
                objectName: "audioTab_" + modelData.pageKey
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: page.lan(modelData.lanKey, modelData.lanDefault)
                font.family: GlobalStyle.gFontFamily
                font.pointSize: TF.pi2Po(14)
                color: page.tabOf(page.currentKey) === modelData.pageKey ? "#008aff" : "#666666"
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.showTab(modelData.pageKey)
                }
            }
        }
    }
    Rectangle {
        id: line
        anchors.top: tabBar.bottom
        width: parent.width
        height: 1
        visible: !page.bound
        color: "#ebebeb"
    }
    VlStackView {
        id: stack
        objectName: "audioStack"
        anchors.top: line.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        pageOwner: page
    }
}
