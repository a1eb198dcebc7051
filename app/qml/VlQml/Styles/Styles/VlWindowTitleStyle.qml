import QtQuick 2.15

// Values of one style group, followed live.
QtObject {
    property var styles: O_Style.styles.VlWindowTitleStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property color bkColor: val("bkColor", "#00aeff")
    property color bkEndColor: val("bkEndColor", "#00aeff")
    property real fontSize: val("fontSize", 16)
    property color textColor: val("textColor", "white")
    property string verAlignment: val("verAlignment", "vCenter")
    property int titleHeight: val("titleHeight", 40)
    property string iconUrl: val("iconUrl", "")
    property string closeNormalUrl: val("closeNormalUrl", "")
    property string closeHoverUrl: val("closeHoverUrl", "")
    property string closePressedUrl: val("closePressedUrl", "")
    property string minNormalUrl: val("minNormalUrl", "")
    property string minHoverUrl: val("minHoverUrl", "")
    property string minPressedUrl: val("minPressedUrl", "")
    property string maxNormalUrl: val("maxNormalUrl", "")
    property string maxHoverUrl: val("maxHoverUrl", "")
    property string maxPressedUrl: val("maxPressedUrl", "")
    property string restoreNormalUrl: val("restoreNormalUrl", "")
    property string restoreHoverUrl: val("restoreHoverUrl", "")
    property string restorePressedUrl: val("restorePressedUrl", "")
}
