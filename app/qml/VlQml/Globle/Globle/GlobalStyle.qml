pragma Singleton
import QtQuick 2.15

// Values every window and control shares; the colours and the font follow
// the current control style.
QtObject {
    readonly property var styles: O_Style.styles.VlGlobalStyle
    property color gBkColor: styles !== undefined ? styles.gBkColor : "#ffffff"
    property string gFontFamily: styles !== undefined ? styles.fontFamily : "Arial"
    property color gTextColor: styles !== undefined ? styles.textColor : "black"
    property real gFontSize: TF.pi2Po(styles !== undefined ? styles.fontSize : 14)
    property int gDropShadowSize: 6
    // Window and page animations; off, so preShow/preClose act at once.
    property bool gAniSwitch: false
    property color gTextHightLightColor: "#00a0e9"
    property bool macUiDebug: false
    property int gMenuItemHeight: 24
    // true: 24-hour clock.
    property bool gTimeMode: true

    onGTimeModeChanged: O_SysInfo.timeMode = gTimeMode
    Component.onCompleted: {
        gTimeMode = TF.checkTimeMode()
        O_SysInfo.timeMode = gTimeMode
    }
}
