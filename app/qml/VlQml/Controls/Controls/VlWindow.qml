import QtQuick 2.15
import QtQuick.Window 2.15
import QtGraphicalEffects 1.15
import Globle 1.0

// The frameless window every QML window is built on: title bar, content,
// drop shadow, moving, optional resizing, and the show/close hand-shake
// with its manager (preShow -> signalRealShow, preClose -> signalRealClose).
Window {
    id: root
    // Clear where a compositing manager shows what lies beneath; without
    // one clear pixels show black, so the shadow margin is painted opaque.
    readonly property bool translucent: typeof O_vlTranslucent === "undefined" || O_vlTranslucent
    property color opaqueColor: "#e6e6e6"
    color: translucent ? "transparent" : opaqueColor
    flags: Qt.Window | Qt.FramelessWindowHint

    property Component titleBar: defaultTitleBar
    property Component content: null
    property alias titleBarObj: titleLoader.item
    property alias contentBarObj: contentLoader.item
    property color dropShadowColor: "#60000000"
    property bool resizeEnable: false
    property bool initUI: false
    property int initUiAniDuration: GlobalStyle.gAniSwitch ? 200 : 0
    // Opening/closing progress of the animation, 0 closed to 1 open.
    property real aniProgress: 1

    signal signalRealShow()
    signal signalRealClose()

    // Without a window manager nothing holds an outside resize (another
    // program's) to the minimum size: the window holds it itself.
    onWidthChanged: if (visible && minimumWidth > 0 && width < minimumWidth) width = minimumWidth
    onHeightChanged: if (visible && minimumHeight > 0 && height < minimumHeight) height = minimumHeight

    function preShow() {
        // A window shown again keeps its old stacking place on X without a
        // window manager: bring it over the window that opened it.
        raise()
        if (!GlobalStyle.gAniSwitch) {
            initUI = true
            aniProgress = 1
            signalRealShow()
            return
        }
        openTimer.start()
    }
    function preClose() {
        if (!GlobalStyle.gAniSwitch) {
            immediateClose()
            return
        }
        initUI = false
        openAni.stop()
        closeAni.start()
    }
    function immediateClose() {
        signalRealClose()
        initUI = false
    }

    Component {
        id: defaultTitleBar
        VlWindowTitle {
            titleText: root.title
        }
    }

    Timer {
        id: openTimer
        interval: 1
        onTriggered: {
            root.initUI = true
            closeAni.stop()
            openAni.start()
        }
    }
    NumberAnimation {
        id: openAni
        target: root
        property: "aniProgress"
        from: 0
        to: 1
        duration: root.initUiAniDuration
        easing.type: Easing.OutCubic
        onFinished: root.signalRealShow()
    }
    NumberAnimation {
        id: closeAni
        target: root
        property: "aniProgress"
        from: 1
        to: 0
        duration: root.initUiAniDuration
        easing.type: Easing.OutCubic
        onFinished: root.signalRealClose()
    }

    // Presses on the background focus the window and drag it.
    MouseArea {
        id: moveArea
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point pressPos
        onPressed: {
            pressPos = Qt.point(mouse.x, mouse.y)
            container.forceActiveFocus()
        }
        onPositionChanged: {
            if (!pressed || root.visibility === Window.Maximized)
                return
            root.x += mouse.x - pressPos.x
            root.y += mouse.y - pressPos.y
        }
    }

    Rectangle {
        id: container
        color: "transparent"
        focus: true
        x: GlobalStyle.gDropShadowSize
        width: root.width - 2 * GlobalStyle.gDropShadowSize
        readonly property real fullHeight: root.height - 2 * GlobalStyle.gDropShadowSize
        height: fullHeight * root.aniProgress
        y: GlobalStyle.gDropShadowSize + (fullHeight - height) / 2

        Loader {
            id: titleLoader
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: item ? item.height : 0
            sourceComponent: root.titleBar
            opacity: 0.3 + 0.7 * root.aniProgress
        }
        Loader {
            id: contentLoader
            anchors.top: titleLoader.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            sourceComponent: root.content
            opacity: 0.3 + 0.7 * root.aniProgress
        }
    }

    DropShadow {
        anchors.fill: container
        source: container
        z: -1
        horizontalOffset: 0
        verticalOffset: 0
        radius: 10
        samples: 20
        fast: true
        color: root.dropShadowColor
    }

    BorderRect {
        id: borderRect
        anchors.fill: parent
        targetWin: root.resizeEnable ? root : null
        borderSize: GlobalStyle.gDropShadowSize
    }
}
