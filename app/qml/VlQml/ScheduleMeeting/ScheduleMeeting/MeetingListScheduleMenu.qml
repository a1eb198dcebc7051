// The right-button menu of an upcoming meeting: details, start, join,
// invite, edit, cancel or decline, each shown by the host and state rules
// of the list. The upcoming list and the search results share it.
import QtQuick 2.15
import Controls 1.0
import "MeetingListFun.js" as ListFun

VlMenu {
    id: menu

    property var roomId: 0
    property string roomNum
    property bool isHostMeeting: false
    property int meetingStatus: 0
    property var impl: null
    property var status: typeof O_vlMeetingStatus !== "undefined" ? O_vlMeetingStatus : null
    readonly property bool inMeeting: menu.status ? menu.status.isInMeeting : false
    readonly property bool isCurrentRoom: menu.status ? Number(menu.status.curRoomId) === Number(menu.roomId) : false
    readonly property var menuState: ListFun.menuState(menu.isHostMeeting, menu.meetingStatus, menu.inMeeting,
                                                       menu.isCurrentRoom)

    property alias details: menuDetails
    property alias start: menuStart
    property alias join: menuJoin
    property alias invite: menuInvite
    property alias edit: menuEdit
    property alias cancel: menuCancel
    property alias decline: menuDecline

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function call(method, arg) {
        if (menu.impl && typeof menu.impl[method] === "function")
            menu.impl[method](arg)
    }

    VlMenuItem {
        id: menuDetails
        readonly property bool shown: menu.menuState.details.visible
        visible: shown
        height: shown ? implicitHeight : 0
        text: menu.lan("VL10317", "详情")
        onTriggered: menu.call("details", menu.roomId)
    }
    VlMenuItem {
        id: menuStart
        readonly property bool shown: menu.menuState.start.visible
        visible: shown
        height: shown ? implicitHeight : 0
        enabled: menu.menuState.start.enabled
        text: menu.lan("VL10599", "开始")
        onTriggered: menu.call("startMeeting", menu.roomNum)
    }
    VlMenuItem {
        id: menuJoin
        readonly property bool shown: menu.menuState.join.visible
        visible: shown
        height: shown ? implicitHeight : 0
        text: menu.lan("VL10592", "加入")
        onTriggered: menu.call("join", menu.roomNum)
    }
    VlMenuItem {
        id: menuInvite
        readonly property bool shown: menu.menuState.invite.visible
        visible: shown
        height: shown ? implicitHeight : 0
        text: menu.lan("VL10489", "邀请")
        onTriggered: menu.call("invite", menu.roomId)
    }
    VlMenuItem {
        id: menuEdit
        readonly property bool shown: menu.menuState.edit.visible
        visible: shown
        height: shown ? implicitHeight : 0
        text: menu.lan("VL10392", "编辑")
        onTriggered: menu.call("edit", menu.roomId)
    }
    VlMenuItem {
        id: menuCancel
        readonly property bool shown: menu.menuState.cancel.visible
        visible: shown
        height: shown ? implicitHeight : 0
        text: menu.lan("VL00810", "取消会议")
        onTriggered: menu.call("cancel", menu.roomId)
    }
    VlMenuItem {
        id: menuDecline
        readonly property bool shown: menu.menuState.decline.visible
        visible: shown
        height: shown ? implicitHeight : 0
        text: menu.lan("VL00812", "拒绝")
        onTriggered: menu.call("decline", menu.roomId)
    }
}
