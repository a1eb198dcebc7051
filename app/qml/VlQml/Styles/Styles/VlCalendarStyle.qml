import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import Globle 1.0

CalendarStyle {
    id: root
    property var styles: O_Style.styles.VlCalendarStyle
    function val(name, def) {
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    gridVisible: val("gridVisible", true)
    gridColor: val("gridColor", "#ebebeb")
    background: Rectangle {
        color: root.val("bkColor", "white")
    }
    navigationBar: Rectangle {
        height: 36
        color: root.val("navigationBkColor", "white")
        Text {
            anchors.centerIn: parent
            text: styleData.title
            font.family: GlobalStyle.gFontFamily
            font.pointSize: TF.pi2Po(root.val("navigationTextFontSize", 14))
            color: root.val("navigationTextColor", "black")
        }
        // The previous and the next month.
        Repeater {
            model: [-1, 1]
            delegate: Text {
                objectName: modelData < 0 ? "previousMonth" : "nextMonth"
                anchors.verticalCenter: parent.verticalCenter
                x: modelData < 0 ? 10 : parent.width - width - 10
                width: 24
                horizontalAlignment: Text.AlignHCenter
                text: modelData < 0 ? "\u2039" : "\u203a"
                font.family: GlobalStyle.gFontFamily
                font.pointSize: TF.pi2Po(20)
                color: monthArea.containsMouse ? root.val("dayBkSelectColor", "#00aeff") : root.val("navigationTextColor", "black")
                MouseArea {
                    id: monthArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: modelData < 0 ? control.showPreviousMonth() : control.showNextMonth()
                }
            }
        }
    }
    dayDelegate: Rectangle {
        color: styleData.selected ? root.val("dayBkSelectColor", "#00aeff") : styleData.hovered ? root.val("dayBkHoverColor", "#ddf2fb")
             : styleData.visibleMonth ? root.val("dayBkColor", "white") : root.val("dayBkUnvisibleMonthColor", "white")
        Text {
            anchors.centerIn: parent
            text: styleData.date.getDate()
            font.family: GlobalStyle.gFontFamily
            font.pointSize: TF.pi2Po(styleData.visibleMonth ? root.val("dayTextFontSize", 12) : root.val("dayUnvisibleTextFontSize", 12))
            color: styleData.visibleMonth ? root.val("dayTextColor", "black") : root.val("dayUnvisibleTextColor", "#bfbfbf")
        }
    }
    dayOfWeekDelegate: Rectangle {
        implicitHeight: 28
        color: root.val("dayOfWeekBkColor", "white")
        Text {
            anchors.centerIn: parent
            text: control.__locale.dayName(styleData.dayOfWeek, control.dayOfWeekFormat)
            font.family: GlobalStyle.gFontFamily
            font.pointSize: TF.pi2Po(root.val("dayOfWeekTextFontSize", 12))
            color: root.val("dayOfWeekTextColor", "#999999")
        }
    }
}
