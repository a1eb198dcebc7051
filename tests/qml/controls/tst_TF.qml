import QtQuick 2.15
import QtTest 1.15
import Globle 1.0

TestCase {
    name: "TF"

    function test_pixelPointConversion() {
        var density = Qt.application.screens[0].logicalPixelDensity
        fuzzyCompare(TF.pi2Po(density * 25.4), 72, 1e-9)
        fuzzyCompare(TF.po2Pi(72), density * 25.4, 1e-9)
        fuzzyCompare(TF.po2Pi(TF.pi2Po(17)), 17, 1e-9)
    }

    function test_filterHtmlKeyWord() {
        compare(TF.filterHtmlKeyWord("a&b\"<c>"), "a&amp;b&quot;&lt;c&gt;")
        compare(TF.filterHtmlKeyWord("&amp;"), "&amp;amp;")
    }

    function test_textHightLight_data() {
        return [
            { tag: "every match", text: "Hello World", key: "o", out: "Hell<font color=\"red\">o</font> W<font color=\"red\">o</font>rld" },
            { tag: "case ignored, case kept", text: "ABC abc", key: "b", out: "A<font color=\"red\">B</font>C a<font color=\"red\">b</font>c" },
            { tag: "text escaped", text: "<b>x</b>", key: "x", out: "&lt;b&gt;<font color=\"red\">x</font>&lt;/b&gt;" },
            { tag: "entity not matched into", text: "a<b", key: "lt", out: "a&lt;b" },
            { tag: "entity name not split", text: "a&b", key: "amp", out: "a&amp;b" },
            { tag: "key with markup", text: "x & y", key: "&", out: "x <font color=\"red\">&amp;</font> y" },
            { tag: "regexp characters", text: "1+1=2 (a)", key: "1+", out: "<font color=\"red\">1+</font>1=2 (a)" },
            { tag: "brackets", text: "(a)", key: "(a)", out: "<font color=\"red\">(a)</font>" },
            { tag: "empty key", text: "<i>", key: "", out: "<i>" },
            { tag: "empty text", text: "", key: "a", out: "" }
        ]
    }
    function test_textHightLight(data) {
        compare(TF.textHightLight(data.text, data.key, "red"), data.out)
    }

    function test_isLetter() {
        verify(TF.isLetter("a"))
        verify(TF.isLetter("Z"))
        verify(!TF.isLetter("1"))
        verify(!TF.isLetter("é"))
    }

    // This run's locale (de_DE) writes a 24-hour clock.
    function test_checkTimeModeOn24HourLocale() {
        verify(TF.checkTimeMode())
        verify(GlobalStyle.gTimeMode)
        verify(O_SysInfo.timeMode)
    }

    function test_createQmlItem() {
        var item = TF.createQmlItem(testCase, "qrc:/VlQml/VlQml/Controls/Controls/VlContent.qml", 1, 2, 30, 40)
        verify(item !== null)
        compare(item.x, 1)
        compare(item.y, 2)
        compare(item.width, 30)
        compare(item.height, 40)
        compare(item.parent, testCase)
        item.destroy()
        ignoreWarning(/createQmlItem:.*/)
        compare(TF.createQmlItem(testCase, "qrc:/nothing/here.qml", 0, 0, 1, 1), null)
    }
    id: testCase
}
