import QtQuick 2.15
import Globle 1.0

Rectangle {
    color: GlobalStyle.gBkColor
}
