import QtQuick 2.15
import QtTest 1.15
import Globle 1.0
import Styles 1.0 as Styles
import Controls 1.0

TestCase {
    id: testCase
    name: "Styles"
    when: windowShown

    Styles.VlNormalButtonStyleEx { id: button }
    Styles.VlWindowTitleStyle { id: title }
    Styles.VlMainWindowTitleStyle { id: mainTitle }

    function cleanup() {
        O_Style.resetStyle()
    }

    function test_globalValuesFollowStyle1() {
        compare(GlobalStyle.gFontFamily, "Arial")
        compare(GlobalStyle.gBkColor, "#ffffff")
        fuzzyCompare(GlobalStyle.gFontSize, TF.pi2Po(14), 1e-9)
        compare(GlobalStyle.gDropShadowSize, 6)
        verify(!GlobalStyle.gAniSwitch)
        compare(O_Style.getStyleTypeList(), ["default", "style1", "style2"])
    }

    function test_componentsFollowAStyleSwitch() {
        compare(button.bkRadius, 6)
        compare(button.fontSize, 12)
        compare(title.titleHeight, 40)
        compare(title.bkColor, "#00aeff")
        O_Style.changeStyle("style2")
        compare(button.bkRadius, 4)
        compare(button.fontSize, 11)
        // style2 has no title group: the component's own values apply.
        compare(title.styles, undefined)
        compare(title.titleHeight, 40)
        O_Style.resetStyle()
        compare(button.bkRadius, 6)
    }

    function test_mainTitleTakesItsOwnColours() {
        compare(mainTitle.bkColor, "#ffffff")
        compare(mainTitle.titleHeight, 40)
        verify(mainTitle.closeNormalUrl !== title.closeNormalUrl)
    }

    Component {
        id: popupCom
        VlNormalPopupWin {
            msg: "<b>not bold</b>"
            userData: 42
        }
    }
    SignalSpy { id: okSpy; signalName: "okClicked" }

    function test_confirmationAnswersOnceAndCloses() {
        var win = popupCom.createObject(testCase)
        okSpy.target = win
        win.visible = true
        win.preShow()
        verify(waitForRendering(win.contentItem))
        var text = findChild(win.contentBarObj, "msgText")
        compare(text.textFormat, Text.PlainText)
        mouseClick(findChild(win.contentBarObj, "okButton"))
        compare(okSpy.count, 1)
        compare(okSpy.signalArguments[0][0], 42)
        tryVerify(function() { return okSpy.target === null })
    }
}
