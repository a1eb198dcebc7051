import QtQuick 2.15

// Values of one style group, followed live.
QtObject {
    property var styles: O_Style.styles.VlGlobalStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    property color textColor: val("textColor", "black")
    property string fontFamily: val("fontFamily", "Arial")
    property real fontSize: val("fontSize", 14)
    property color gBkColor: val("gBkColor", "white")
}
