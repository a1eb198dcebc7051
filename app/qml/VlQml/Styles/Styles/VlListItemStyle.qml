import QtQuick 2.15

QtObject {
    property color bkColor: "transparent"
    property color bkHoverColor: "#f0f9fe"
    property color bkPressedColor: "#ddf2fb"
    property color textColor: "#333333"
    property real fontSize: 14
    property int leftMargin: 12
}
