import QtQuick 2.15

// Values of one style group, followed live.
QtObject {
    property var styles: O_Style.styles.VlIconLabelStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property color bkColor: val("bkColor", "transparent")
    property color bkEndColor: val("bkEndColor", "transparent")
    property string verAlignment: val("verAlignment", "vCenter")
    property string horAlignment: val("horAlignment", "left")
    property real fontSize: val("fontSize", 14)
    property color textColor: val("textColor", "black")
    property string iconUrl: val("iconUrl", "")
    property int textLeftMargin: val("textLeftMargin", 6)
}
