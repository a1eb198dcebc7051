// A label of the settings pages.
import QtQuick 2.15
import Globle 1.0

Text {
    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(14)
    color: "#333333"
    textFormat: Text.PlainText
}
