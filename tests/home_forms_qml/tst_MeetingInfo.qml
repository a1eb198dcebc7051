import QtQuick 2.15
import QtTest 1.15
import FormsQmlTest 1.0
import OngoingMeeting 1.0

// The meeting-information window's content: the host renames the meeting
// in place and Enter saves through the window's object; a participant
// cannot edit; the note about the description's length.
TestCase {
    id: testCase
    name: "MeetingInfo"
    width: 600
    height: 500
    when: windowShown
    visible: true

    Component { id: implComponent; TestMeetingInfoImpl {} }
    Component {
        id: infoComponent
        MeetingInfo { width: 600; height: 500 }
    }

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }

    function make(host) {
        var impl = createTemporaryObject(implComponent, testCase)
        impl.setTitle("Weekly sync")
        impl.titleEditable = host
        var view = createTemporaryObject(infoComponent, testCase, { "impl": impl })
        verify(view !== null)
        compare(impl.calls[0], "load")
        impl.clearCalls()
        return { "impl": impl, "view": view }
    }
    function typeText(text) {
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function test_hostRenamesAndEnterSaves_data() {
        return [ { tag: "Return", key: Qt.Key_Return }, { tag: "Enter", key: Qt.Key_Enter } ]
    }
    function test_hostRenamesAndEnterSaves(data) {
        var t = make(true)
        var label = findChild(t.view, "titleLabel")
        var field = findChild(t.view, "titleField")
        compare(label.text, "Weekly sync")
        mouseClick(label)
        verify(field.visible)
        verify(field.activeFocus)
        compare(field.text, "Weekly sync")

        field.selectAll()
        typeText("Plan (Q3)")
        // The object filters what is typed; the field shows its title.
        compare(t.impl.title, "Plan Q3")
        compare(field.text, "Plan Q3")
        compare(t.impl.calls.filter(function (c) { return c.indexOf("save") === 0 }).length, 0)

        keyClick(data.key)
        verify(!field.visible)
        verify(label.visible)
        compare(label.text, "Plan Q3")
        compare(t.impl.calls[t.impl.calls.length - 1], "saveTitle:Plan Q3")
        compare(t.impl.calls.filter(function (c) { return c.indexOf("saveTitle") === 0 }).length, 1)
    }

    function test_participantCannotEdit() {
        var t = make(false)
        var label = findChild(t.view, "titleLabel")
        var field = findChild(t.view, "titleField")
        var desc = findChild(t.view, "descArea")
        mouseClick(label)
        verify(!field.visible)
        verify(!field.activeFocus)
        verify(desc.readOnly)
        desc.forceActiveFocus()
        typeText("x")
        compare(desc.text, "")
        desc.focus = false
        compare(t.impl.calls.filter(function (c) { return c.indexOf("save") === 0 || c.indexOf("setDesc") === 0 }).length, 0)
    }

    function test_descriptionNoteAbove300_data() {
        return [
            { tag: "300", n: 300, note: false },
            { tag: "301", n: 301, note: true }
        ]
    }
    function test_descriptionNoteAbove300(data) {
        var t = make(true)
        var desc = findChild(t.view, "descArea")
        var note = findChild(t.view, "descTooLong")
        desc.text = new Array(data.n + 1).join("d")
        compare(note.visible, data.note)
        compare(note.text, lan("VL10587", "最多只能输入300个字符"))
        compare(t.impl.desc.length, data.n)
    }

    function test_hostDescriptionSavesOnLeaving() {
        var t = make(true)
        var desc = findChild(t.view, "descArea")
        desc.forceActiveFocus()
        typeText("Agenda")
        keyClick(Qt.Key_Return)
        // One line: the break is dropped.
        compare(desc.text, "Agenda")
        desc.focus = false
        compare(t.impl.calls[t.impl.calls.length - 1], "saveDesc:Agenda")
    }
}
