// The right-button menu of a past meeting: its history, start it again (host
// only, not during a meeting) or remove it. The past list and the search
// results share it.
import QtQuick 2.15
import Controls 1.0

VlMenu {
    id: menu

    property var roomId: 0
    property string roomNum
    property bool isHostMeeting: false
    property var impl: null
    property var status: typeof O_vlMeetingStatus !== "undefined" ? O_vlMeetingStatus : null
    readonly property bool inMeeting: menu.status ? menu.status.isInMeeting : false

    property alias details: menuDetails
    property alias restart: menuRestart
    property alias remove: menuRemove

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function call(method, a, b) {
        if (menu.impl && typeof menu.impl[method] === "function")
            menu.impl[method](a, b)
    }

    VlMenuItem {
        id: menuDetails
        text: menu.lan("VL10317", "详情")
        onTriggered: menu.call("details", menu.roomId)
    }
    VlMenuItem {
        id: menuRestart
        visible: menu.isHostMeeting
        height: visible ? implicitHeight : 0
        enabled: !menu.inMeeting
        text: menu.lan("VL10613", "重新开始")
        onTriggered: menu.call("startMeeting", menu.roomNum)
    }
    VlMenuItem {
        id: menuRemove
        text: menu.lan("VL10146", "删除")
        onTriggered: menu.call("delHistorical", menu.roomNum, menu.roomId)
    }
}
