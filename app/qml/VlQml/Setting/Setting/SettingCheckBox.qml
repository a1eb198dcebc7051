// A check box of the settings pages, in the pages' look.
import QtQuick 2.15
import QtQuick.Controls 1.4
import Styles 1.0 as Styles

CheckBox {
    height: 25
    style: Styles.VlCheckBoxStyle {}
}
