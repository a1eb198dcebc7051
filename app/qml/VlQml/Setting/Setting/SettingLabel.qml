// A label of the settings pages; greyed, as the controls are, when what it
// names cannot be changed.
import QtQuick 2.15
import Globle 1.0

Text {
    font.family: GlobalStyle.gFontFamily
    font.pointSize: TF.pi2Po(14)
    color: enabled ? "#333333" : "#aaaaaa"
    textFormat: Text.PlainText
}
