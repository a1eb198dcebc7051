import QtQuick 2.15

// The main window's title: its own colours and buttons, the other values
// those of every window title.
VlWindowTitleStyle {
    readonly property var baseStyles: O_Style.styles.VlWindowTitleStyle
    styles: {
        var merged = {}
        var base = baseStyles || {}
        var own = O_Style.styles.VlMainWindowTitleStyle || {}
        for (var k in base)
            merged[k] = base[k]
        for (var j in own)
            merged[j] = own[j]
        return merged
    }
}
