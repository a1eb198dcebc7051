import QtQuick 2.15

// A tab page that counts how often it is entered.
Item {
    property int enters: 0
    function afterSwitchEnter() { enters += 1 }
}
