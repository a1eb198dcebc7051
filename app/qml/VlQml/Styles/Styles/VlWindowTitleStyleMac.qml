import QtQuick 2.15

VlWindowTitleStyle {
    styles: O_Style.styles.VlWindowTitleStyleMac
}
