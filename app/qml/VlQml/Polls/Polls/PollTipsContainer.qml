// The poll tip's content: who launched a poll, and the view and later buttons.
import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import Controls 1.0
import Styles 1.0 as Styles
import Globle 1.0
import VlImpl 1.0

VlPopupContainer {
    id: root
    objectName: "PollTipsContainer"

    property var window: null
    property alias impl: impl

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function view() {
        impl.voteNow(O_PollsTipsWinMgr.pollId)
        if (root.window) root.window.preClose()
    }
    function later() {
        impl.later(O_PollsTipsWinMgr.pollId)
        if (root.window) root.window.preClose()
    }

    PollsTipsImpl { id: impl }

    comSubContent: Component {
        Item {
            Text {
                id: message
                objectName: "tipMessage"
                anchors.fill: parent
                anchors.margins: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: root.lan("VL00931", "XXX发起了一次投票").replace("XXX", O_PollsTipsWinMgr.content)
                font.family: GlobalStyle.gFontFamily
                font.pointSize: TF.pi2Po(16)
                color: "#666666"
                opacity: 0
                font.letterSpacing: 100
                ParallelAnimation {
                    running: true
                    NumberAnimation { target: message; property: "opacity"; from: 0; to: 1
                                      duration: GlobalStyle.gAniSwitch ? 400 : 0 }
                    NumberAnimation { target: message; property: "font.letterSpacing"; from: 100; to: 0
                                      duration: GlobalStyle.gAniSwitch ? 400 : 0 }
                }
            }
        }
    }
    comSubBottomBar: Component {
        Item {
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                C1.Button {
                    objectName: "viewButton"
                    width: 100
                    height: 30
                    text: root.lan("VL00932", "查看")
                    style: Styles.VlConfirmButtonStyle {}
                    activeFocusOnPress: true
                    onClicked: root.view()
                }
                C1.Button {
                    objectName: "laterButton"
                    width: 100
                    height: 30
                    text: root.lan("VL00274", "稍后")
                    style: Styles.VlNormalButtonStyle {}
                    onClicked: root.later()
                }
            }
            Shortcut {
                sequence: "Enter"
                onActivated: root.view()
            }
            Shortcut {
                sequence: "Return"
                onActivated: root.view()
            }
        }
    }
}
