import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Controls 1.0

TestCase {
    id: testCase
    name: "VlWindow"
    when: windowShown

    Component {
        id: winCom
        VlWindow {
            width: 400
            height: 300
            minimumWidth: 300
            minimumHeight: 200
            title: "Window"
            resizeEnable: true
        }
    }
    SignalSpy { id: showSpy; signalName: "signalRealShow" }
    SignalSpy { id: closeSpy; signalName: "signalRealClose" }

    function makeWindow() {
        var w = createTemporaryObject(winCom, testCase)
        showSpy.clear()
        closeSpy.clear()
        showSpy.target = w
        closeSpy.target = w
        return w
    }
    function showWindow(w) {
        w.visible = true
        w.preShow()
        verify(waitForRendering(w.contentItem))
    }
    function handle(w, name) {
        var h = findChild(w.contentItem, name)
        verify(h !== null, name)
        return h
    }

    function test_preShowAndPreCloseActAtOnce() {
        var w = makeWindow()
        w.preShow()
        compare(showSpy.count, 1)
        verify(w.initUI)
        w.preClose()
        compare(closeSpy.count, 1)
        verify(!w.initUI)
        w.immediateClose()
        compare(closeSpy.count, 2)
    }

    function test_titleBarFromTitle() {
        var w = makeWindow()
        showWindow(w)
        verify(w.titleBarObj !== null)
        compare(w.titleBarObj.titleText, "Window")
        compare(w.titleBarObj.height, 40)
        compare(w.contentBarObj, null)
    }

    function test_titleCloseButtonRunsPreClose() {
        var w = makeWindow()
        showWindow(w)
        var button = findChild(w.titleBarObj, "closeButton")
        verify(button !== null)
        mouseClick(button)
        compare(closeSpy.count, 1)
    }

    function test_closeButtonSignalsWhenAskedTo() {
        var w = makeWindow()
        showWindow(w)
        w.titleBarObj.closeOpaType = 0
        var clickSpy = createTemporaryObject(spyCom, testCase, { target: w.titleBarObj, signalName: "closeClicked" })
        mouseClick(findChild(w.titleBarObj, "closeButton"))
        compare(clickSpy.count, 1)
        compare(closeSpy.count, 0)
    }
    Component {
        id: spyCom
        SignalSpy {}
    }

    function test_resizeStopsAtMinimum() {
        var w = makeWindow()
        showWindow(w)
        var right = handle(w, "right")
        var y = right.height / 2
        mousePress(right, 3, y)
        mouseMove(right, 3 - 50, y)
        tryCompare(w, "width", 350)
        mouseMove(right, 3 - 400, y)
        tryCompare(w, "width", 300)
        mouseRelease(right, 3 - 400, y)

        var bottom = handle(w, "bottom")
        var x = bottom.width / 2
        mousePress(bottom, x, 3)
        mouseMove(bottom, x, 3 + 40)
        tryCompare(w, "height", 340)
        mouseMove(bottom, x, 3 - 500)
        tryCompare(w, "height", 200)
        mouseRelease(bottom, x, 3 - 500)
    }

    function test_noResizeWhileMaximised() {
        var w = makeWindow()
        showWindow(w)
        w.showMaximized()
        tryCompare(w, "visibility", Window.Maximized)
        var width = w.width
        var right = handle(w, "right")
        mousePress(right, 3, 10)
        mouseMove(right, 3 - 80, 10)
        mouseRelease(right, 3 - 80, 10)
        wait(0)
        compare(w.width, width)
    }

    function test_noResizeWhenDisabled() {
        var w = makeWindow()
        w.resizeEnable = false
        showWindow(w)
        var right = handle(w, "right")
        mousePress(right, 3, 10)
        mouseMove(right, 3 - 60, 10)
        mouseRelease(right, 3 - 60, 10)
        wait(0)
        compare(w.width, 400)
    }
}
