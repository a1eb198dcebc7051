pragma Singleton
import QtQuick 2.15

QtObject {
    property color gBkColor: "#ffffff"
    property string gFontFamily: "Arial"
    property color gTextColor: "#333333"
    property int gDropShadowSize: 6
    property bool gAniSwitch: false
}
