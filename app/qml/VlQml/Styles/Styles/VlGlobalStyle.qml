// Values of the global style group.
import QtQuick 2.15

QtObject {
    readonly property var styles: O_Style.styles["VlGlobalStyle"] || ({})
}
