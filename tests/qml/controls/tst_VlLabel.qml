import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import Controls 1.0
import Globle 1.0

// The label's own tool tip: only an elided text, only when asked for, after
// the hover delay, gone when the mouse leaves. The delay's timer is fired by
// hand so no case waits for it. The label sits in a window of its own, where
// hover events reach it.
TestCase {
    id: testCase
    name: "VlLabel"
    when: windowShown

    readonly property string longText: "a rather long text that cannot fit"
    property var host: null

    Component {
        id: hostCom
        Window {
            width: 300
            height: 200
            visible: true
        }
    }
    Component {
        id: labelCom
        VlLabel {
            x: 10
            y: 10
            height: 20
        }
    }

    function init() {
        host = createTemporaryObject(hostCom, testCase)
        verify(host !== null)
    }
    function cleanup() {
        Tooltips.hide()
        tryVerify(function() { return !Tooltips.opened })
    }

    function leave() {
        mouseMove(host.contentItem, host.width - 1, host.height - 1)
    }

    function makeLabel(text, width, userTip) {
        var label = createTemporaryObject(labelCom, host.contentItem, { text: text, width: width, userDefineTooltip: userTip })
        verify(label !== null)
        verify(waitForRendering(host.contentItem))
        return label
    }

    function test_hoverTip_data() {
        return [
            { tag: "elided", text: testCase.longText, width: 60, userTip: true, truncated: true, tip: true },
            { tag: "fits", text: "short", width: 200, userTip: true, truncated: false, tip: false },
            { tag: "elided, not asked for", text: testCase.longText, width: 60, userTip: false, truncated: true, tip: false }
        ]
    }
    function test_hoverTip(data) {
        var label = makeLabel(data.text, data.width, data.userTip)
        compare(label.truncated, data.truncated)
        var timer = findChild(label, "tipTimer")
        verify(timer !== null)
        compare(timer.interval, 1000)

        mouseMove(label, label.width / 2, label.height / 2)
        tryVerify(function() { return label.hovered })
        compare(timer.running, data.tip)
        verify(!Tooltips.opened, "nothing before the delay")
        if (!data.tip)
            return

        timer.triggered()
        tryVerify(function() { return Tooltips.opened })
        compare(Tooltips.text, data.text)
        compare(Tooltips.contentItem.textFormat, Text.PlainText)
        var below = label.mapToItem(null, 0, label.height)
        compare(Tooltips.x, below.x)
        compare(Tooltips.y, below.y)
        compare(Tooltips.width, 120)

        leave()
        tryVerify(function() { return !label.hovered })
        tryVerify(function() { return !Tooltips.opened })
    }

    // Leaving before the delay ends shows nothing.
    function test_leavingEarlyCancelsTheTip() {
        var label = makeLabel(testCase.longText, 60, true)
        var timer = findChild(label, "tipTimer")
        mouseMove(label, label.width / 2, label.height / 2)
        tryVerify(function() { return timer.running })
        leave()
        tryVerify(function() { return !label.hovered })
        verify(!timer.running)
        verify(!Tooltips.opened)
    }
}
