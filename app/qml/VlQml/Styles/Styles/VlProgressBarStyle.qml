import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

ProgressBarStyle {
    id: root
    property var styles: O_Style.styles.VlProgressBarStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 6
        radius: root.val("bkRadius", 0)
        color: control.hovered ? root.val("bkHoverColor", "#e6e6e6") : root.val("bkColor", "#e6e6e6")
        border.color: control.hovered ? root.val("bkBorderHoverColor", "transparent") : root.val("bkBorderColor", "transparent")
    }
    progress: Rectangle {
        radius: root.val("bkRadius", 0)
        color: control.hovered ? root.val("progressHoverColor", "#66ceff") : root.val("progressColor", "#00aeff")
    }
}
