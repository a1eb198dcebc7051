import QtQuick 2.15
import QtQuick.Controls 1.4
import Styles 1.0 as Styles
import Globle 1.0

// A yes/no confirmation.
VlPopupWindow {
    id: root
    width: 360
    height: 200
    property var userData: null
    property string msg: "确认是否需要关闭！"
    property string cancelBtnText: "否"
    property string okBtnText: "是"
    signal cancelClicked(var userData)
    signal okClicked(var userData)

    comSubContent: Component {
        Item {
            Text {
                objectName: "msgText"
                anchors.fill: parent
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WrapAnywhere
                textFormat: Text.PlainText
                text: root.msg
                font.family: GlobalStyle.gFontFamily
                font.pointSize: TF.pi2Po(16)
                color: "#666666"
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
                Button {
                    objectName: "okButton"
                    width: 100
                    height: 30
                    text: root.okBtnText
                    style: Styles.VlConfirmButtonStyle {}
                    onClicked: {
                        root.okClicked(root.userData)
                        root.preClose()
                    }
                }
                Button {
                    objectName: "cancelButton"
                    width: 100
                    height: 30
                    text: root.cancelBtnText
                    style: Styles.VlNormalButtonStyle {}
                    onClicked: {
                        root.cancelClicked(root.userData)
                        root.preClose()
                    }
                }
            }
            Shortcut {
                sequences: ["Return", "Enter"]
                onActivated: {
                    root.okClicked(root.userData)
                    root.preClose()
                }
            }
        }
    }
}
