// The chat tab of a past meeting: sender and message.
import QtQuick 2.15
import QtQuick.Controls 2.15
import Globle 1.0

ListView {
    id: root

    property var impl: null

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    onAtYEndChanged: {
        if (atYEnd && contentHeight > height && root.impl && root.impl.loadMsgMoreEnable())
            root.impl.loadMsgMore()
    }
    delegate: Column {
        width: root.width
        height: 80
        topPadding: 10
        spacing: 4
        Text {
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 13
            color: "#333333"
            text: model.name + ":"
        }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            maximumLineCount: 2
            font.family: GlobalStyle.gFontFamily
            font.pixelSize: 12
            color: "#999999"
            text: model.msg
        }
    }
}
