// The menu of a contact row, on the contacts page and in the search results:
// details, start meeting, chat, invite, edit and delete, through the
// contacts view-model. modelData is the row it was opened for.
import QtQuick 2.15
import Controls 1.0
import Globle 1.0

VlMenu {
    id: menu
    objectName: "contactsMenu"

    property var contactsImpl: null
    readonly property var userId: modelData ? modelData.userId : 0

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    // Opened near the page's right edge, it moves left to stay on the page
    // (the window's shadow border beyond it shows nothing).
    onOpened: if (parent && x + width > parent.width) x = Math.max(0, parent.width - width)
    // At least 120 wide, wider where a text (a translation) needs more: an
    // item is never cut.
    width: {
        var w = 120
        for (var i = 0; i < count; ++i) {
            var item = itemAt(i)
            if (item && item.visible) w = Math.max(w, Math.ceil(item.implicitWidth) + 12)
        }
        return w
    }
    VlMenuItem {
        objectName: "menuDetails"
        text: menu.lan("VL10317", "查看详情")
        onTriggered: menu.contactsImpl.showDetail(menu.userId)
    }
    VlMenuItem {
        objectName: "menuStartMeeting"
        text: menu.lan("VL10214", "开始会议")
        enabled: !(typeof O_vlMeetingStatus !== "undefined" && O_vlMeetingStatus && O_vlMeetingStatus.isInMeeting)
        onTriggered: menu.contactsImpl.startMeeting(menu.userId)
    }
    VlMenuItem {
        objectName: "menuChat"
        text: menu.lan("VL00150", "聊天")
        visible: !(menu.modelData && menu.modelData.inChat === true)
        height: visible ? GlobalStyle.gMenuItemHeight : 0
        onTriggered: menu.contactsImpl.startChat(menu.userId)
    }
    VlMenuItem {
        objectName: "menuInvite"
        text: menu.lan("VL10494", "邀请加入Velmora")
        visible: menu.modelData !== null && menu.modelData.ustate < 0
        height: visible ? GlobalStyle.gMenuItemHeight : 0
        onTriggered: menu.contactsImpl.joinVelmora(menu.userId)
    }
    VlMenuItem {
        objectName: "menuEdit"
        text: menu.lan("VL10392", "编辑")
        onTriggered: menu.contactsImpl.edit(menu.userId)
    }
    VlMenuItem {
        objectName: "menuDelete"
        text: menu.lan("VL10146", "删除")
        onTriggered: menu.contactsImpl.removeContacts(menu.userId)
    }
}
