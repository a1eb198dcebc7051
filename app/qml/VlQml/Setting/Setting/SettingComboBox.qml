// A combo box of the settings pages, in the pages' look; closeList() closes
// its open list (the page scrolled).
import QtQuick 2.15
import QtQuick.Controls 1.4
import Styles 1.0 as Styles

ComboBox {
    height: 30
    style: Styles.VlComboBoxStyle {}
    function closeList() {
        var menu = __popup
        if (menu && typeof menu.__dismissMenu === "function")
            menu.__dismissMenu()
    }
}
