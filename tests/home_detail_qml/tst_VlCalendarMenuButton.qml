import QtQuick 2.15
import QtTest 1.15
import Controls 1.0

// The add-to-calendar button of both meeting detail windows: its pictures
// load, a click opens the menu of calendars, each item names its calendar,
// and the default calendar stays out without calendar-file support.
TestCase {
    id: testCase
    name: "VlCalendarMenuButton"
    width: 300
    height: 300
    when: windowShown
    visible: true

    Component {
        id: buttonComponent
        VlCalendarMenuButton { x: 20; y: 20 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component {
        id: imageComponent
        Image {}
    }

    function test_pictures_data() {
        return [
            { tag: "normal", url: "qrc:/VlQml/VlQml/Images/Images/calendar_add_normal.png" },
            { tag: "hover", url: "qrc:/VlQml/VlQml/Images/Images/calendar_add_hover.png" },
            { tag: "pressed", url: "qrc:/VlQml/VlQml/Images/Images/calendar_add_pressed.png" },
        ]
    }
    function test_pictures(data) {
        var image = createTemporaryObject(imageComponent, testCase, { source: data.url })
        tryCompare(image, "status", Image.Ready)
        verify(image.sourceSize.width > 0)
    }

    function test_idle_button_shows_its_picture() {
        var button = createTemporaryObject(buttonComponent, testCase)
        compare(String(button.iconSource), "qrc:/VlQml/VlQml/Images/Images/calendar_add_normal.png")
    }

    function test_click_opens_the_menu() {
        var button = createTemporaryObject(buttonComponent, testCase)
        verify(!button.menu.opened)
        mouseClick(button)
        tryCompare(button.menu, "opened", true)
        // No configuration object here: no calendar-file support.
        verify(!findChild(button.menu, "calendarLocal").visible)
        compare(findChild(button.menu, "calendarOutlook").text, "Outlook")
        compare(findChild(button.menu, "calendarGoogle").text, "Google Calendar")
        verify(findChild(button.menu, "calendarOutlook").visible)
        verify(findChild(button.menu, "calendarGoogle").visible)
    }

    function test_choice_data() {
        return [
            { tag: "default calendar", item: "calendarLocal", signal: "localChosen" },
            { tag: "Outlook", item: "calendarOutlook", signal: "outlookChosen" },
            { tag: "Google Calendar", item: "calendarGoogle", signal: "googleChosen" },
        ]
    }
    function test_choice(data) {
        var button = createTemporaryObject(buttonComponent, testCase)
        var names = ["localChosen", "outlookChosen", "googleChosen"]
        var spies = {}
        for (var i = 0; i < names.length; ++i)
            spies[names[i]] = createTemporaryObject(spyComponent, testCase, { target: button, signalName: names[i] })
        mouseClick(button)
        tryCompare(button.menu, "opened", true)
        findChild(button.menu, data.item).triggered()
        for (var j = 0; j < names.length; ++j)
            compare(spies[names[j]].count, names[j] === data.signal ? 1 : 0, names[j])
        tryCompare(button.menu, "opened", false)
    }
}
