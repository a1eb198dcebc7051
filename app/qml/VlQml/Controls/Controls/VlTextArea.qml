import QtQuick 2.15
import QtQuick.Controls 1.4
import Styles 1.0 as Styles

// A text area with a placeholder, drawn while it is empty (for centred text
// only while it has no focus).
TextArea {
    id: root
    property string placeholderText: ""
    property int textCursorPos: cursorPosition
    style: Styles.VlTextAreaStyle {}
    readonly property var styleValues: style && style.styles !== undefined ? style : null
    Text {
        objectName: "placeholder"
        anchors.fill: parent
        anchors.margins: root.styleValues ? root.styleValues.textMargin : 4
        visible: root.text.length === 0 && (root.horizontalAlignment !== Text.AlignHCenter || !root.activeFocus)
        text: root.placeholderText
        textFormat: Text.PlainText
        horizontalAlignment: root.horizontalAlignment
        wrapMode: Text.WrapAnywhere
        color: root.styleValues ? root.styleValues.placeholderTextColor : "lightgrey"
        font: root.font
    }
}
