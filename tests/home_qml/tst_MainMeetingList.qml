import QtQuick 2.15
import QtTest 1.15
import Home 1.0

// The meeting side's tabs: each page made once and kept, entered on each
// taken click; a second click on a tab within its guard time is ignored.
TestCase {
    id: testCase
    name: "MainMeetingList"
    width: 600
    height: 400
    when: windowShown
    // A test case is hidden by default; these click their items.
    visible: true

    Component {
        id: listComponent
        VlMainMeetingList {
            width: 600
            height: 400
            pageUrls: [Qt.resolvedUrl("pages/StubPage.qml"), Qt.resolvedUrl("pages/StubPage.qml"),
                Qt.resolvedUrl("pages/StubPage.qml")]
        }
    }

    function tab(list, index) { return findChild(list, "meetingTab" + index) }

    function test_clickGuard() {
        var list = createTemporaryObject(listComponent, testCase)
        list.afterSwitchEnter()
        var first = list.pages[0]
        verify(first !== null)
        compare(first.enters, 1)

        mouseClick(tab(list, 1))
        var second = list.pages[1]
        verify(second !== null)
        compare(second.enters, 1)
        compare(list.currentIndex, 1)
        verify(second.visible)
        verify(!first.visible)

        // The same tab again at once: ignored.
        mouseClick(tab(list, 1))
        compare(second.enters, 1)
        verify(list.guards[1].running)
        compare(list.guards[1].interval, 3000)

        // Another tab has its own guard.
        mouseClick(tab(list, 0))
        compare(list.currentIndex, 0)
        compare(first.enters, 2)
        verify(list.pages[0] === first)

        mouseClick(tab(list, 0))
        compare(first.enters, 2)

        // Once the guard has run out, the tab takes clicks again; the page is kept.
        list.guards[1].stop()
        mouseClick(tab(list, 1))
        compare(list.currentIndex, 1)
        compare(second.enters, 2)
        verify(list.pages[1] === second)
    }
}
