import QtQuick 2.15
import QtQuick.Controls 1.4
import Styles 1.0 as Styles

Button {
    style: Styles.VlNormalButtonStyle {}
}
