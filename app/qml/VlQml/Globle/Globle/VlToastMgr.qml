pragma Singleton
import QtQuick 2.15

QtObject {
    property string lastTips: ""
    function showToast(parent, bScreen, tips, continued) {
        lastTips = tips
    }
}
