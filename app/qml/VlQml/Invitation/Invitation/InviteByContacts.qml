// The invite-by-contacts page: search and pick IM contacts on the left, the
// picked contacts and the invite button on the right.
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import Controls 1.0
import Globle 1.0
import Styles 1.0 as Styles
import VlImpl 1.0

Item {
    id: page
    objectName: "InviteByContacts"

    property string pageKey: "InviteByContacts"
    property var container: null
    readonly property var meetingInfo: container ? container.meetingInfo : null
    property alias impl: impl
    property alias searchField: searchField
    property alias contactList: contactList
    property alias pickedGrid: pickedGrid
    property bool searching: false
    readonly property var allModel: typeof O_ImContactsMgr !== "undefined" && O_ImContactsMgr
                                    ? O_ImContactsMgr.allContactsModel() : null
    readonly property var searchModel: impl.searchContactsModel()
    readonly property var pickedModel: impl.selectContactsModel()
    readonly property var shownModel: searching ? searchModel : allModel
    readonly property bool allShownPicked: shownModel !== null && shownModel.count > 0
                                           && shownModel.selectCount === shownModel.count
    property int topIndexBeforeUpdate: -1

    function afterSwitchEnter() {}
    function beforSwitchExit() { return true }
    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function reset() {
        searchField.text = ""
        page.searching = false
        impl.loadInvitation()
    }
    function togglePickAll() {
        if (page.allShownPicked)
            impl.cancelAllSelectContacts(page.searching)
        else
            impl.selectAllContacts(page.searching)
    }
    function togglePick(userId, picked) {
        if (picked)
            impl.removeSelectContacts(userId)
        else
            impl.addSelectContacts(userId)
    }
    function invite() {
        if (!meetingInfo) return false
        var start = meetingInfo.meetingStatus === 0 ? meetingInfo.hopeStartTime : meetingInfo.startTime
        return impl.invite(meetingInfo.roomId, start, meetingInfo.timeZone)
    }
    // The text with every case-insensitive match of the key in the accent
    // colour, as styled text with everything else escaped.
    function highlight(text, key) {
        function esc(s) { return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;") }
        text = text || ""
        if (!key || key.length === 0) return esc(text)
        var lower = text.toLowerCase()
        var k = key.toLowerCase()
        var out = ""
        var from = 0
        var at = lower.indexOf(k)
        while (at >= 0) {
            out += esc(text.substring(from, at)) + "<font color=\"#00a0e9\">"
                   + esc(text.substring(at, at + k.length)) + "</font>"
            from = at + k.length
            at = lower.indexOf(k, from)
        }
        return out + esc(text.substring(from))
    }
    // A contact without a remark name shows under its address.
    function shownName(remarkName, email) { return remarkName && remarkName.length > 0 ? remarkName : (email || "") }
    function stateColor(state) {
        return state === 0 ? "#999999" : state === 1 ? "#2BB24C" : state === 2 ? "#E5483D" : "transparent"
    }

    Component.onCompleted: reset()

    InviteByContactsImpl {
        id: impl
        onInviteFinish: if (page.container) page.container.closeWindow()
        onSigToastMsg: function(toastMsg) { if (page.container) page.container.showToast(toastMsg) }
    }
    Connections {
        target: page.container
        function onShown() { page.reset() }
    }
    Connections {
        target: typeof O_InvitationMgr !== "undefined" ? O_InvitationMgr : null
        function onRoomIdChanged() { page.reset() }
    }
    Connections {
        target: typeof O_ImContactsMgr !== "undefined" ? O_ImContactsMgr : null
        function onSigBeforContactsUpdated() { page.topIndexBeforeUpdate = contactList.indexAt(0, contactList.contentY) }
        function onSigContactsUpdated() {
            if (page.topIndexBeforeUpdate >= 0)
                contactList.positionViewAtIndex(page.topIndexBeforeUpdate, ListView.Beginning)
        }
    }

    // ---- left: search and the contact list ----
    Item {
        id: left
        x: 20
        y: 16
        width: 299
        height: parent.height - y - 43

        Rectangle {
            id: searchBox
            width: parent.width
            height: 35
            radius: 4
            border.width: 1
            border.color: searchField.activeFocus ? "#00AEFF" : "#d8d8d8"
            color: "white"
            C1.TextField {
                id: searchField
                objectName: "searchField"
                anchors.left: parent.left
                anchors.right: searchIcon.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                height: 30
                maximumLength: 63
                placeholderText: page.lan("VL00943", "搜索")
                style: Styles.VlTextFieldStyle { borderWidth: 0 }
                onTextChanged: {
                    page.searching = text.length > 0
                    if (page.searching)
                        impl.searchContacts(text)
                }
            }
            Image {
                id: searchIcon
                objectName: "searchIcon"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                sourceSize: Qt.size(16, 16)
                source: "qrc:/new/prefix1/image/skin/InviteContactsSearch.png"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: searchField.text = ""
                }
            }
        }
        InviteTextLink {
            id: pickAll
            objectName: "pickAllLink"
            anchors.top: searchBox.bottom
            anchors.topMargin: 10
            anchors.right: parent.right
            visible: page.shownModel !== null && page.shownModel.count > 0
            text: page.allShownPicked ? page.lan("VL00043", "取消全选") : page.lan("VL00042", "全选")
            onClicked: page.togglePickAll()
        }
        Text {
            objectName: "noResult"
            anchors.centerIn: listFrame
            visible: page.searching && page.searchModel !== null && page.searchModel.count === 0
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 14
            color: "#999999"
            text: page.lan("VL00937", "无搜索结果")
        }
        Item {
            id: listFrame
            anchors.top: pickAll.bottom
            anchors.topMargin: 6
            anchors.bottom: parent.bottom
            width: parent.width
            ListView {
                id: contactList
                objectName: "contactList"
                anchors.fill: parent
                clip: true
                visible: !(page.searching && page.searchModel !== null && page.searchModel.count === 0)
                model: page.shownModel
                section.property: "groupName"
                section.criteria: ViewSection.FirstCharacter
                section.delegate: Rectangle {
                    width: contactList.width
                    height: section.length > 0 ? 24 : 0
                    visible: height > 0
                    color: "#f5f5f5"
                    Text {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        font.family: GlobalStyle.gFontFamily
                        font.pixelSize: 12
                        color: "#999999"
                        text: section
                    }
                }
                delegate: Rectangle {
                    id: row
                    objectName: "contactRow"
                    width: contactList.width
                    height: 65
                    color: model.selected ? "#e8e8e8" : rowArea.pressed ? "#bfd4dd" : rowArea.containsMouse ? "#d4eaf4" : "white"
                    InviteAvatar {
                        id: avatar
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: page.shownName(model.remarkName, model.email)
                        headColor: model.headColor
                        ustate: model.ustate
                        dotColor: page.stateColor(model.ustate)
                    }
                    Column {
                        anchors.left: avatar.right
                        anchors.leftMargin: 12
                        anchors.right: logo.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.StyledText
                            font.family: GlobalStyle.gFontFamily
                            font.pixelSize: 14
                            color: "#333333"
                            text: page.highlight(page.shownName(model.remarkName, model.email),
                                                 page.searching ? searchField.text : "")
                        }
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.StyledText
                            font.family: GlobalStyle.gFontFamily
                            font.pixelSize: 12
                            color: "#999999"
                            text: page.highlight(model.email, page.searching ? searchField.text : "")
                        }
                    }
                    Image {
                        id: logo
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        sourceSize: Qt.size(20, 20)
                        visible: model.ustate >= 0
                        source: "qrc:/new/prefix1/image/skin/logo-small.png"
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: page.togglePick(model.userId, model.selected)
                    }
                }
            }
        }
    }

    Rectangle {
        x: left.x + left.width + 20
        y: left.y
        width: 1
        height: left.height
        color: "#ebebeb"
    }

    // ---- right: the picked contacts ----
    Item {
        id: right
        x: left.x + left.width + 41
        y: left.y
        width: parent.width - x - 20
        height: left.height

        Text {
            id: pickedTitle
            objectName: "pickedTitle"
            textFormat: Text.PlainText
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 14
            color: "#333333"
            text: page.lan("VL10628", "已选联系人") + " " + pickedGrid.count + "/2000"
        }
        GridView {
            id: pickedGrid
            objectName: "pickedGrid"
            anchors.top: pickedTitle.bottom
            anchors.topMargin: 12
            anchors.bottom: inviteButton.top
            anchors.bottomMargin: 12
            width: parent.width
            clip: true
            model: page.pickedModel
            cellWidth: Math.floor(width / 5)
            cellHeight: cellWidth + 10
            delegate: Item {
                id: cell
                width: pickedGrid.cellWidth
                height: pickedGrid.cellHeight
                InviteAvatar {
                    id: cellAvatar
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 8
                    name: page.shownName(model.remarkName, model.email)
                    headColor: model.headColor
                    ustate: model.ustate
                    dotColor: page.stateColor(model.ustate)
                }
                Text {
                    anchors.top: cellAvatar.bottom
                    anchors.topMargin: 6
                    width: parent.width - 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 12
                    color: "#333333"
                    text: page.shownName(model.remarkName, model.email)
                }
                MouseArea {
                    id: cellArea
                    anchors.fill: parent
                    hoverEnabled: true
                }
                Rectangle {
                    objectName: "removePick"
                    visible: cellArea.containsMouse || removeArea.containsMouse
                    x: cellAvatar.x + cellAvatar.width - 10
                    y: cellAvatar.y - 4
                    width: 14
                    height: 14
                    radius: 7
                    color: "#E5483D"
                    Rectangle {
                        anchors.centerIn: parent
                        width: 8
                        height: 2
                        color: "white"
                    }
                    MouseArea {
                        id: removeArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: impl.removeSelectContacts(model.userId)
                    }
                }
            }
        }
        VlButton {
            id: inviteButton
            objectName: "inviteButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 100
            height: 30
            enabled: pickedGrid.count > 0
            text: page.lan("VL10489", "邀请")
            onClicked: page.invite()
        }
    }

    InviteBusyOverlay {
        objectName: "busyOverlay"
        visible: impl.inviteLoading || (page.container !== null && page.container.detailLoading)
    }
}
