import QtQuick 2.15
import QtQuick.Controls 2.15
import Styles 1.0 as Styles
import Globle 1.0

// A drop-down choice from dropDownModel.
Item {
    id: root
    property var dropDownModel: []
    property int currentIndex: -1
    property QtObject boxStyle: Styles.VlIconDropDownBoxStyle {}
    property string iconUrl: ""
    // The text of one entry; subclasses pick a field.
    function entryText(entry) {
        return entry === undefined || entry === null ? "" : String(entry)
    }
    function entryAt(i) {
        var m = dropDownModel
        if (!m || i < 0)
            return undefined
        if (m.get !== undefined)
            return i < m.count ? m.get(i) : undefined
        return i < m.length ? m[i] : undefined
    }
    readonly property string currentText: entryText(entryAt(currentIndex))
    signal itemClicked(var index)
    implicitWidth: 200
    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        radius: root.boxStyle.radius
        border.color: root.boxStyle.borderColor
        color: area.containsMouse ? root.boxStyle.hoverColor : "white"
        Row {
            anchors.fill: parent
            anchors.leftMargin: root.boxStyle.margins
            anchors.rightMargin: root.boxStyle.margins
            spacing: root.boxStyle.textSpacing
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: root.iconUrl
                visible: root.iconUrl !== ""
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.currentText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: GlobalStyle.gFontFamily
                font.pixelSize: root.boxStyle.fontSize
                color: root.boxStyle.textColor
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: popup.opened ? popup.close() : popup.open()
        }
    }
    Popup {
        id: popup
        y: root.height
        width: root.width
        height: Math.min(root.boxStyle.listHeight, list.contentHeight + 2)
        padding: 1
        background: Rectangle {
            border.color: root.boxStyle.borderColor
            radius: root.boxStyle.radius
        }
        contentItem: ListView {
            id: list
            clip: true
            model: root.dropDownModel
            delegate: Rectangle {
                width: list.width
                height: 30
                color: itemArea.containsMouse ? root.boxStyle.hoverColor : "white"
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: root.boxStyle.margins
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: root.entryText(root.entryAt(index))
                    font.pixelSize: root.boxStyle.fontSize
                    color: root.boxStyle.textColor
                }
                MouseArea {
                    id: itemArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        root.currentIndex = index
                        popup.close()
                        root.itemClicked(index)
                    }
                }
            }
        }
    }
}
