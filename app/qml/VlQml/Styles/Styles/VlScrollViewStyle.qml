import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

ScrollViewStyle {
    id: root
    property var styles: O_Style.styles.VlScrollViewStyleEx
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    // The step buttons at the ends of the bars (none when false) and the
    // bars' width.
    property bool controlEnable: false
    property int scrollBarWidth: 8
    transientScrollBars: false
    incrementControl: Item { implicitWidth: root.controlEnable ? root.scrollBarWidth : 0; implicitHeight: implicitWidth }
    decrementControl: Item { implicitWidth: root.controlEnable ? root.scrollBarWidth : 0; implicitHeight: implicitWidth }
    frame: Rectangle {
        color: "transparent"
        border.color: root.val("frameColor", "transparent")
    }
    scrollBarBackground: Rectangle {
        implicitWidth: root.scrollBarWidth
        implicitHeight: root.scrollBarWidth
        color: styleData.hovered ? root.val("scrollBarBkHoverColor", "transparent") : root.val("scrollBarBkColor", "transparent")
        border.color: styleData.hovered ? root.val("scrollBarBorderHoverColor", "transparent") : root.val("scrollBarBorderColor", "transparent")
    }
    handle: Rectangle {
        implicitWidth: root.scrollBarWidth
        implicitHeight: root.scrollBarWidth
        radius: root.scrollBarWidth / 2
        color: styleData.pressed ? root.val("scrollBarHanderPressedColor", "#a8a8a8")
             : styleData.hovered ? root.val("scrollBarHanderHoverColor", "#bfbfbf") : root.val("scrollBarHanderColor", "#d8d8d8")
    }
}
