import QtQuick 2.15
import QtQuick.Window 2.15
import Styles 1.0 as Styles
import Globle 1.0

// The Windows arrangement of a title bar: icon and title at the left,
// minimise, maximise and close at the right.
Rectangle {
    id: root
    property var titleRoot: null
    property QtObject winStyle: Styles.VlWindowTitleStyle {}
    property alias titleTipsCom: titleTextItem
    height: winStyle.titleHeight
    color: winStyle.bkColor

    readonly property int buttonSize: Math.round(height * 2 / 3)

    Image {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        source: root.winStyle.iconUrl
    }
    Text {
        id: titleTextItem
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: buttons.left
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.titleRoot ? root.titleRoot.titleText : ""
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(root.winStyle.fontSize)
        color: root.winStyle.textColor
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        layoutDirection: Qt.RightToLeft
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
