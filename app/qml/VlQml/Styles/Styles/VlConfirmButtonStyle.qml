import QtQuick 2.15

VlNormalButtonStyle {
    styles: O_Style.styles.VlConfirmButtonStyle
}
