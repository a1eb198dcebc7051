import QtQuick 2.15
import QtQuick.Window 2.15
import Styles 1.0 as Styles
import Globle 1.0

// The macOS arrangement of a title bar (unused on Windows): buttons at the
// left, the title centred.
Rectangle {
    id: root
    property var titleRoot: null
    property QtObject winStyle: Styles.VlWindowTitleStyleMac {}
    property alias titleTipsCom: titleTextItem
    height: winStyle.titleHeight
    color: winStyle.bkColor

    readonly property int buttonSize: Math.round(height * 2 / 3)

    Text {
        id: titleTextItem
        anchors.left: buttons.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.titleRoot ? root.titleRoot.titleText : ""
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(root.winStyle.fontSize)
        color: root.winStyle.textColor
    }
    Row {
        id: buttons
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        layoutDirection: Qt.LeftToRight
        TitleImageButton {
            objectName: "closeButton"
            visible: !root.titleRoot || root.titleRoot.closeEnable
            width: root.buttonSize
            height: root.buttonSize
            normalUrl: root.winStyle.closeNormalUrl
            hoverUrl: root.winStyle.closeHoverUrl
            pressedUrl: root.winStyle.closePressedUrl
            onClicked: {
                if (root.titleRoot && root.titleRoot.closeOpaType === 1) {
                    var win = root.Window.window
                    if (win && typeof win.preClose === "function")
                        win.preClose()
                } else if (root.titleRoot) {
                    root.titleRoot.closeClicked()
                }
            }
        }
        TitleImageButton {
            objectName: "maxButton"
            visible: !root.titleRoot || root.titleRoot.maxEnable
            width: root.buttonSize
            height: root.buttonSize
            readonly property bool maximized: root.Window.window && root.Window.window.visibility === Window.Maximized
            normalUrl: maximized ? root.winStyle.restoreNormalUrl : root.winStyle.maxNormalUrl
            hoverUrl: maximized ? root.winStyle.restoreHoverUrl : root.winStyle.maxHoverUrl
            pressedUrl: maximized ? root.winStyle.restorePressedUrl : root.winStyle.maxPressedUrl
            onClicked: {
                var win = root.Window.window
                if (!win)
                    return
                if (maximized)
                    win.showNormal()
                else
                    win.showMaximized()
            }
        }
        TitleImageButton {
            objectName: "minButton"
            visible: !root.titleRoot || root.titleRoot.minEnable
            width: root.buttonSize
            height: root.buttonSize
            normalUrl: root.winStyle.minNormalUrl
            hoverUrl: root.winStyle.minHoverUrl
            pressedUrl: root.winStyle.minPressedUrl
            onClicked: {
                var win = root.Window.window
                if (win)
                    win.showMinimized()
            }
        }
    }
}
