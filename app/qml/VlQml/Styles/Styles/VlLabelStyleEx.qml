import QtQuick 2.15

VlNormalButtonStyleEx {
    styles: O_Style.styles.VlLabelStyleEx
}
