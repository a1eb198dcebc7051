// A button inside a settings page.
import QtQuick 2.15
import Controls 1.0

VlButton {
    width: 100
    height: 30
}
