import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

SliderStyle {
    id: root
    property var styles: O_Style.styles.VlSliderStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    groove: Rectangle {
        implicitWidth: 200
        implicitHeight: 4
        radius: 2
        color: root.val("grooveBkColor", "#e6e6e6")
        Rectangle {
            width: styleData.handlePosition
            height: parent.height
            radius: 2
            color: root.val("grooveFillColor", "#00aeff")
        }
    }
    handle: Rectangle {
        implicitWidth: 14
        implicitHeight: 14
        radius: 7
        color: control.pressed ? root.val("handlePressedColor", "#ddf2fb") : control.hovered ? root.val("handleHoverColor", "white")
             : control.activeFocus ? root.val("handleFocusColor", "white") : root.val("handleColor", "white")
        border.color: control.activeFocus ? root.val("handleBorderFocusColor", "#00aeff") : root.val("handleBorderColor", "#c2c2c2")
    }
}
