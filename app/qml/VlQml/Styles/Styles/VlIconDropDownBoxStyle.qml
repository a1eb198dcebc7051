import QtQuick 2.15

QtObject {
    property int margins: 20
    property int textSpacing: 10
    property color borderColor: "#c2c2c2"
    property color hoverColor: "#e2e2e2"
    property real radius: 4
    property int listHeight: 200
    property color textColor: "#333333"
    property real fontSize: 14
}
