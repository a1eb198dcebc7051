import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

// A slider that cannot be moved is drawn in greys, as the disabled buttons
// are, so that it does not invite a drag.
SliderStyle {
    id: root
    property var styles: O_Style.styles.VlSliderStyle
    readonly property color disabledFillColor: "#c2c2c2"
    readonly property color disabledHandleColor: "#d9d9d9"
    readonly property color disabledBorderColor: "#c8c8c8"
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    groove: Rectangle {
        implicitWidth: 200
        implicitHeight: 4
        radius: 2
        color: root.val("grooveBkColor", "#e6e6e6")
        Rectangle {
            objectName: "grooveFill"
            width: styleData.handlePosition
            height: parent.height
            radius: 2
            color: control.enabled ? root.val("grooveFillColor", "#00aeff") : root.disabledFillColor
        }
    }
    handle: Rectangle {
        objectName: "sliderHandle"
        implicitWidth: 14
        implicitHeight: 14
        radius: 7
        color: !control.enabled ? root.disabledHandleColor
             : control.pressed ? root.val("handlePressedColor", "#ddf2fb") : control.hovered ? root.val("handleHoverColor", "white")
             : control.activeFocus ? root.val("handleFocusColor", "white") : root.val("handleColor", "white")
        border.color: !control.enabled ? root.disabledBorderColor
                    : control.activeFocus ? root.val("handleBorderFocusColor", "#00aeff") : root.val("handleBorderColor", "#c2c2c2")
    }
}
