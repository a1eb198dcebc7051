import QtQuick 2.15
import Globle 1.0

// The base of window contents.
Rectangle {
    color: GlobalStyle.gBkColor
}
