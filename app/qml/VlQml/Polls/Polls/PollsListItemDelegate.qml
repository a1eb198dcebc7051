// One poll of the list: topic, launcher and time, and a button that opens
// the poll (to vote, or to see the results once answered).
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import Controls 1.0
import Styles 1.0 as Styles
import Globle 1.0

Item {
    id: row
    height: 111
    signal open(int pollId)

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        radius: 6
        border.width: 1
        border.color: "#ebebeb"
        color: mouse.containsMouse || mouse.pressed ? "#e8e8e8" : "white"
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
        }
        Column {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            spacing: 6
            readonly property real lineHeight: (height - 12) / 3
            Text {
                objectName: "pollTheme"
                width: parent.width
                height: parent.lineHeight
                text: model.theme
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: GlobalStyle.gFontFamily
                font.pointSize: TF.pi2Po(14)
                color: "#333333"
                verticalAlignment: Text.AlignVCenter
            }
            Item {
                width: parent.width
                height: parent.lineHeight
                Text {
                    anchors.left: parent.left
                    anchors.right: timeCell.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.lan("VL00927", "发起人：") + model.launcher
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: GlobalStyle.gFontFamily
                    font.pointSize: TF.pi2Po(14)
                    color: "#666666"
                }
                Text {
                    id: timeCell
                    width: 100
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: QmlJsFun.formatTime(model.pollTime, GlobalStyle.gTimeMode, O_VlLan.curLanIndex)
                    font.family: GlobalStyle.gFontFamily
                    font.pointSize: TF.pi2Po(12)
                    color: "#999999"
                }
            }
            Item {
                width: parent.width
                height: parent.lineHeight
                C1.Button {
                    objectName: "pollButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 80
                    height: 26
                    readonly property bool answered: model.rolePolled === 2
                    text: answered ? row.lan("VL00922", "查看结果") : row.lan("VL00918", "投票")
                    style: answered ? normalStyle : confirmStyle
                    onClicked: row.open(model.pollId)
                }
            }
        }
    }
    // A poll already answered offers its results in grey, beside the blue vote buttons.
    Component {
        id: normalStyle
        Styles.VlNormalButtonStyle {
            textColor: "#666666"
            bkBorderColor: "#bbbbbb"
        }
    }
    Component { id: confirmStyle; Styles.VlConfirmButtonStyle {} }
}
