// Home page: start, schedule and join a meeting, add a contact.
import QtQuick 2.15
import QtQuick.Controls 2.15
import VlImpl 1.0

Item {
    id: page

    property string pageKey: "VlMainHome"
    function beforSwitchExit() { return true }
    function afterSwitchEnter() {}
    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    VlMainHomeImpl { id: homeImpl }

    Grid {
        anchors.centerIn: parent
        columns: 2
        spacing: 40
        Repeater {
            model: [
                { name: "startMeeting", key: "VL10214", text: "开始会议", needsStatus: true, icon: "HomeStartMeeting" },
                { name: "scheduleMeeting", key: "VL10512", text: "预约会议", needsStatus: false, icon: "HomeScheduleMeeting" },
                { name: "joinMeeting", key: "VL10156", text: "加入会议", needsStatus: true, icon: "HomeJoinMeeting" },
                { name: "addContacts", key: "VL10340", text: "添加联系人", needsStatus: false, icon: "HomeAddContacts" }
            ]
            delegate: Button {
                id: action
                objectName: "home_" + modelData.name
                // The 88 x 88 picture is the button; its caption sits below.
                width: 110
                height: 88 + 6 + 18
                text: page.lan(modelData.key, modelData.text)
                enabled: !modelData.needsStatus || O_vlMeetingStatus.meetingUIStatus
                onClicked: homeImpl[modelData.name]()
                background: Item {}
                contentItem: Column {
                    spacing: 6
                    opacity: action.enabled ? (action.down ? 0.8 : 1.0) : 0.4
                    Image {
                        objectName: "actionIcon"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 88
                        height: 88
                        source: "qrc:/new/prefix1/image/skin/" + modelData.icon + ".png"
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        font.pixelSize: 13
                        color: action.hovered ? "#00aeff" : "#333333"
                        text: action.text
                    }
                }
            }
        }
    }
}
