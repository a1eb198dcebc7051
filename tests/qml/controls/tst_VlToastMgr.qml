import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Globle 1.0

TestCase {
    id: testCase
    name: "VlToastMgr"
    when: windowShown

    Component {
        id: hostCom
        Window {
            x: 100
            y: 80
            width: 400
            height: 300
            visible: true
        }
    }

    function cleanup() {
        VlToastMgr.destroyToast()
    }

    function test_windowToastReplacesThePrevious() {
        var host = createTemporaryObject(hostCom, testCase)
        var first = VlToastMgr.showToast(host, false, "one", 5000)
        verify(first !== null)
        verify(first.visible)
        compare(first.tips, "one")
        compare(first.x, host.x + (host.width - 280) / 2)
        compare(first.y, host.y + (host.height - 60) / 2)

        var second = VlToastMgr.showToast(host, false, "two", 5000)
        verify(second !== first)
        verify(!first.visible)
        compare(VlToastMgr.windowToast, second)
        compare(second.tips, "two")

        // It follows its window.
        host.x = 300
        tryCompare(second, "x", 300 + (400 - 280) / 2)
    }

    function test_showToastExPlacesRelativeToParent() {
        var host = createTemporaryObject(hostCom, testCase)
        var t = VlToastMgr.showToastEx(host, false, 10, 20, "here", 5000)
        compare(t.x, host.x + 10)
        compare(t.y, host.y + 20)
    }

    function test_screenToastIsSharedAndItsTextReplaced() {
        var a = VlToastMgr.showToast(null, true, "a", 5000)
        var b = VlToastMgr.showToast(null, true, "b", 5000)
        compare(a, b)
        compare(b.tips, "b")
        compare(b.x, (Screen.desktopAvailableWidth - 280) / 2)
        compare(b.y, (Screen.desktopAvailableHeight - 60) / 2)
        verify(b.visible)
    }

    SignalSpy {
        id: ended
        signalName: "itemEnded"
    }

    // Display times below a second count as one second: half a second to
    // come in, none shown, half a second to go; a longer time is shown for
    // what is left after the two. Then the toast goes on its own.
    function test_windowToastEndsAfterItsTime() {
        var host = createTemporaryObject(hostCom, testCase)
        var longer = VlToastMgr.showToast(host, false, "longer", 2500)
        compare(longer.item.shownMs, 1500)
        var t = VlToastMgr.showToast(host, false, "short", 10)
        compare(t.item.shownMs, 0)
        verify(t.visible)
        ended.clear()
        ended.target = t
        ended.wait(5000)
        compare(ended.count, 1)
        compare(VlToastMgr.windowToast, null)
    }
}
