import QtQuick 2.15

VlWindowTitleStyleMac {
    readonly property var baseStyles: O_Style.styles.VlWindowTitleStyleMac
    styles: {
        var merged = {}
        var base = baseStyles || {}
        var own = O_Style.styles.VlMainWindowTitleStyleMac || {}
        for (var k in base)
            merged[k] = base[k]
        for (var j in own)
            merged[j] = own[j]
        return merged
    }
}
