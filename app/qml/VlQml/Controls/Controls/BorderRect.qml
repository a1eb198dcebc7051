import QtQuick 2.15
import QtQuick.Window 2.15
import Globle 1.0

// Eight drag handles on a window's border that resize it, never below its
// minimum size and never while it is maximised.
Item {
    id: root
    property var targetWin: null
    property int borderSize: GlobalStyle.gDropShadowSize

    // dx/dy: pointer movement; left/top sides move the window too.
    function resizeBy(left, top, right, bottom, dx, dy) {
        var win = targetWin
        if (!win || win.visibility === Window.Maximized)
            return
        if (right) {
            win.width = Math.max(win.width + dx, win.minimumWidth)
        } else if (left) {
            var w = Math.max(win.width - dx, win.minimumWidth)
            win.x += win.width - w
            win.width = w
        }
        if (bottom) {
            win.height = Math.max(win.height + dy, win.minimumHeight)
        } else if (top) {
            var h = Math.max(win.height - dy, win.minimumHeight)
            win.y += win.height - h
            win.height = h
        }
    }

    component Handle: MouseArea {
        property bool onLeft: false
        property bool onTop: false
        property bool onRight: false
        property bool onBottom: false
        property point pressPos
        enabled: root.targetWin !== null
        acceptedButtons: Qt.LeftButton
        hoverEnabled: enabled
        onPressed: pressPos = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (pressed)
                root.resizeBy(onLeft, onTop, onRight, onBottom, mouse.x - pressPos.x, mouse.y - pressPos.y)
        }
    }

    Handle { objectName: "topLeft"; onLeft: true; onTop: true; x: 0; y: 0; width: root.borderSize; height: root.borderSize; cursorShape: Qt.SizeFDiagCursor }
    Handle { objectName: "topRight"; onRight: true; onTop: true; x: root.width - width; y: 0; width: root.borderSize; height: root.borderSize; cursorShape: Qt.SizeBDiagCursor }
    Handle { objectName: "bottomLeft"; onLeft: true; onBottom: true; x: 0; y: root.height - height; width: root.borderSize; height: root.borderSize; cursorShape: Qt.SizeBDiagCursor }
    Handle { objectName: "bottomRight"; onRight: true; onBottom: true; x: root.width - width; y: root.height - height; width: root.borderSize; height: root.borderSize; cursorShape: Qt.SizeFDiagCursor }
    Handle { objectName: "left"; onLeft: true; x: 0; y: root.borderSize; width: root.borderSize; height: root.height - 2 * root.borderSize; cursorShape: Qt.SizeHorCursor }
    Handle { objectName: "right"; onRight: true; x: root.width - width; y: root.borderSize; width: root.borderSize; height: root.height - 2 * root.borderSize; cursorShape: Qt.SizeHorCursor }
    Handle { objectName: "top"; onTop: true; x: root.borderSize; y: 0; width: root.width - 2 * root.borderSize; height: root.borderSize; cursorShape: Qt.SizeVerCursor }
    Handle { objectName: "bottom"; onBottom: true; x: root.borderSize; y: root.height - height; width: root.width - 2 * root.borderSize; height: root.borderSize; cursorShape: Qt.SizeVerCursor }
}
