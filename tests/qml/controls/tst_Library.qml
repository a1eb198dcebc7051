import QtQuick 2.15
import QtTest 1.15
import Controls 1.0
import Globle 1.0

// Every control and style of the library loads and can be made.
TestCase {
    id: testCase
    name: "Library"
    width: 300
    height: 200
    when: windowShown

    function test_everyTypeLoads_data() {
        var controls = ["BorderRect", "TitleBarContainerMac", "TitleBarContainerWin", "VlButton", "VlCell", "VlComboBoxEx",
                        "VlContent", "VlDottedLine", "VlIconDropDownBox", "VlIconLabel", "VlLabel", "VlListItem", "VlMenu",
                        "VlMenuItem", "VlPopCalendar", "VlPopupContainer", "VlStackView", "VlTab", "VlTextArea", "VlWindowTitle"]
        var styles = ["VlConfirmButtonStyleEx", "VlGlobalStyle", "VlIconDropDownBoxStyle", "VlIconLabelStyle", "VlLabelStyle",
                      "VlLabelStyleEx", "VlListItemStyle", "VlMainWindowTitleStyle", "VlMainWindowTitleStyleMac",
                      "VlNormalButtonStyleEx", "VlWindowTitleStyle", "VlWindowTitleStyleMac"]
        var rows = []
        controls.forEach(function(t) { rows.push({ tag: t, url: "qrc:/VlQml/VlQml/Controls/Controls/" + t + ".qml" }) })
        styles.forEach(function(t) { rows.push({ tag: t, url: "qrc:/VlQml/VlQml/Styles/Styles/" + t + ".qml" }) })
        return rows
    }
    function test_everyTypeLoads(data) {
        var com = Qt.createComponent(data.url)
        compare(com.status, Component.Ready, com.errorString())
        var obj = com.createObject(testCase)
        verify(obj !== null)
        obj.destroy()
    }

    // The control styles, each on the control it styles.
    function test_controlStyles_data() {
        return [
            { tag: "VlBusyIndicatorStyle", control: "BusyIndicator" },
            { tag: "VlCalendarStyle", control: "Calendar" },
            { tag: "VlCheckBoxStyle", control: "CheckBox" },
            { tag: "VlComboBoxStyle", control: "ComboBox" },
            { tag: "VlConfirmButtonStyle", control: "Button" },
            { tag: "VlIconButtonStyle", control: "Button" },
            { tag: "VlMenuStyle", control: "Menu" },
            { tag: "VlMenuStyleEx", control: "Menu" },
            { tag: "VlNormalButtonStyle", control: "Button" },
            { tag: "VlProgressBarStyle", control: "ProgressBar" },
            { tag: "VlRadioButtonStyle", control: "RadioButton" },
            { tag: "VlScrollViewStyle", control: "ScrollView" },
            { tag: "VlSliderStyle", control: "Slider" },
            { tag: "VlTextAreaStyle", control: "TextArea" },
            { tag: "VlTextFieldStyle", control: "TextField" }
        ]
    }
    function test_controlStyles(data) {
        var obj = Qt.createQmlObject("import QtQuick.Controls 1.4; import Styles 1.0; " + data.control
                                     + " { style: " + data.tag + " {} }", testCase, data.tag)
        verify(obj !== null)
        verify(obj.style !== null)
        obj.destroy()
    }

    Component {
        id: controlsCom
        Column {
            property alias label: label
            property alias tab: tab
            property alias box: box
            VlLabel {
                id: label
                width: 60
                height: 20
                userDefineTooltip: true
                text: "a rather long text that cannot fit"
            }
            VlTab {
                id: tab
                curSelectItem: second
                Text { text: "one" }
                Text { id: second; text: "second" }
            }
            VlComboBoxEx {
                id: box
                dropDownModel: [{ roleText: "alpha" }, { roleText: "beta" }]
                currentIndex: 1
            }
        }
    }

    function test_controls() {
        var c = createTemporaryObject(controlsCom, testCase)
        verify(waitForRendering(c))
        compare(c.box.currentText, "beta")
        var indicator = findChild(c.tab, "indicator")
        compare(indicator.x, c.tab.curSelectItem.x)
        compare(indicator.width, c.tab.curSelectItem.width)
        compare(c.label.contentItem.textFormat, Text.PlainText)

        verify(c.label.truncated)
    }

    function test_tooltipShowsTextWhereAsked() {
        Tooltips.show(testCase, 10, 20, 150, 40, "<b>whole text</b>")
        tryVerify(function() { return Tooltips.opened })
        compare(Tooltips.x, 10)
        compare(Tooltips.y, 20)
        compare(Tooltips.text, "<b>whole text</b>")
        compare(Tooltips.contentItem.textFormat, Text.PlainText)
        Tooltips.hide()
        tryVerify(function() { return !Tooltips.opened })
    }

    function test_globalRegistry() {
        var closed = 0
        VlQmlWinMgr.closeQmlSubWin()
        VlQmlWinMgr.chatWin = { preClose: function() { closed++ } }
        VlQmlWinMgr.closeQmlSubWin()
        compare(closed, 1)
        VlQmlWinMgr.chatWin = null
    }
}
