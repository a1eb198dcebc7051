import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

ButtonStyle {
    id: root
    property var styles: O_Style.styles.VlIconButtonStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property color bkNormalColor: val("bkNormalColor", "transparent")
    property color bkHoverColor: val("bkHoverColor", bkNormalColor)
    property color bkPressedColor: val("bkPressedColor", bkHoverColor)
    property color bkCheckedColor: val("bkCheckedColor", bkPressedColor)
    property string iconUrl: val("iconUrl", "")
    property int iconLeftSpace: val("iconLeftSpace", 0)
    property int textLeftSpace: val("textLeftSpace", 6)
    property real fontSize: val("fontSize", 12)
    property color textColor: val("textColor", "black")

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 30
        color: control.pressed ? root.bkPressedColor : control.hovered ? root.bkHoverColor
             : (control.checkable && control.checked) ? root.bkCheckedColor : root.bkNormalColor
    }
    label: Row {
        leftPadding: root.iconLeftSpace
        spacing: root.textLeftSpace
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: control.iconSource != "" ? control.iconSource : root.iconUrl
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font.family: GlobalStyle.gFontFamily
            font.pointSize: TF.pi2Po(root.fontSize)
            color: control.enabled ? root.textColor : "#a8a8a8"
        }
    }
}
