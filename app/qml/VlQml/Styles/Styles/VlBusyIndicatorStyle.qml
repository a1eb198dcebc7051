import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4

BusyIndicatorStyle {
    indicator: Image {
        visible: control.running
        source: "qrc:/VlQml/VlQml/Images/Images/title_logo.png"
        RotationAnimator on rotation {
            running: control.running
            loops: Animation.Infinite
            duration: 1200
            from: 0
            to: 360
        }
    }
}
