pragma Singleton
import QtQuick 2.15
import QtQuick.Window 2.15

// Toasts: one shared toast centred on the screen, and one toast over a
// window; a newer window toast replaces the older at once.
QtObject {
    id: mgr
    readonly property int toastWidth: 280
    readonly property int toastHeight: 60
    property var screenToast: null
    property var windowToast: null
    property Component toastCom: Qt.createComponent("VlToastWin.qml")

    function showToast(parentWin, bScreen, tips, continued) {
        if (bScreen) {
            var w = Screen.desktopAvailableWidth
            var h = Screen.desktopAvailableHeight
            return showToastEx(parentWin, true, (w - toastWidth) / 2, (h - toastHeight) / 2, tips, continued)
        }
        var px = parentWin ? (parentWin.width - toastWidth) / 2 : 0
        var py = parentWin ? (parentWin.height - toastHeight) / 2 : 0
        return showToastEx(parentWin, false, px, py, tips, continued)
    }

    // x and y are relative to the parent for window toasts.
    function showToastEx(parentWin, bScreen, x, y, tips, continued) {
        var ms = continued === undefined ? 3000 : continued
        if (bScreen) {
            if (!screenToast) {
                screenToast = toastCom.createObject(null, { "screenToast": true })
            }
            screenToast.x = x
            screenToast.y = y
            screenToast.showTips(tips, ms)
            return screenToast
        }
        destroyToast()
        var props = {}
        if (parentWin) {
            props = {
                "x": Qt.binding(function() { return parentWin.x + x }),
                "y": Qt.binding(function() { return parentWin.y + y }),
                "transientParent": parentWin
            }
        } else {
            props = { "x": x, "y": y }
        }
        var win = toastCom.createObject(null, props)
        if (!win)
            return null
        win.itemEnded.connect(function() { if (mgr.windowToast === win) mgr.destroyToast() })
        windowToast = win
        win.showTips(tips, ms)
        return win
    }

    function destroyToast() {
        if (windowToast) {
            var old = windowToast
            windowToast = null
            old.visible = false
            old.destroy()
        }
    }
}
