import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Styles 1.0 as Styles
import Globle 1.0

// A text in the label style's colours, font and alignment; elided and
// wrapped; an elided text can show itself whole in a tool tip.
AbstractButton {
    id: root
    property QtObject style: Styles.VlLabelStyle {}
    property bool enableUnderline: false
    property bool userDefineTooltip: false
    property int textFormat: Text.PlainText
    property int elide: Text.ElideRight
    property int wrapMode: Text.WrapAnywhere
    property int maximumLineCount: 1
    readonly property bool truncated: label.truncated
    hoverEnabled: true
    padding: 0

    function hAlign(word) {
        return word === "left" ? Text.AlignLeft : word === "right" ? Text.AlignRight : Text.AlignHCenter
    }
    function vAlign(word) {
        return word === "top" ? Text.AlignTop : word === "bottom" ? Text.AlignBottom : Text.AlignVCenter
    }

    background: Rectangle {
        color: root.style.bkColor
    }
    contentItem: Text {
        id: label
        text: root.text
        textFormat: root.textFormat
        elide: root.elide
        wrapMode: root.wrapMode
        maximumLineCount: root.maximumLineCount
        horizontalAlignment: root.hAlign(root.style.horAlignment)
        verticalAlignment: root.vAlign(root.style.verAlignment)
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(root.style.fontSize)
        font.underline: root.enableUnderline && root.hovered
        color: root.style.textColor
    }
    Timer {
        id: tipTimer
        objectName: "tipTimer"
        interval: 1000
        onTriggered: {
            var p = root.mapToItem(null, 0, root.height)
            Tooltips.show(root.Window.window ? root.Window.window.contentItem : root, p.x, p.y, Math.max(root.width, 120), implicitTipHeight(), root.text)
        }
        function implicitTipHeight() {
            return 30
        }
    }
    onHoveredChanged: {
        if (!userDefineTooltip)
            return
        if (hovered && label.truncated) {
            tipTimer.restart()
        } else {
            tipTimer.stop()
            Tooltips.hide()
        }
    }
}
