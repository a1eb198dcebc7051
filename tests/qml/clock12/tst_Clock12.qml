import QtQuick 2.15
import QtTest 1.15
import Globle 1.0

// Run on a 12-hour locale (en_US).
TestCase {
    name: "Clock12"

    function test_twelveHourClockReachesSysInfo() {
        verify(!TF.checkTimeMode())
        verify(!GlobalStyle.gTimeMode)
        verify(!O_SysInfo.timeMode)
    }
}
