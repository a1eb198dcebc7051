import QtQuick 2.15
import QtTest 1.15

// The poll pages on the real polls service: the launch button follows the
// room role, the launch form's limits and send button, a launch that is
// announced to the room and opens the poll, an answer that turns the page
// into the results, and the tip's plain-text message and view button.
TestCase {
    id: testCase
    name: "Polls"
    width: 400
    height: 480
    when: windowShown
    visible: true

    readonly property string base: "qrc:/VlQml/VlQml/Polls/Polls/"

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function make(file) {
        var component = Qt.createComponent(base + file)
        compare(component.status, Component.Ready, component.errorString())
        var item = createTemporaryObject(component, testCase, { "width": 400, "height": 480 })
        verify(item !== null)
        return item
    }
    function page(container) { return container.stack.currentItem }
    function waitIdle() { tryCompare(O_PollsImpl, "loading", false, 10000) }

    function init() {
        verify(O_PollsReady)
        O_PollsTest.resetPolls(57)
        O_PollsTest.sent()
        O_vlMeetingStatus.isHost = true
        O_vlMeetingStatus.isPresenter = false
    }

    function test_launchButtonOnlyForHostOrPresenter_data() {
        return [ { tag: "host", host: true, presenter: false, shown: true },
                 { tag: "presenter", host: false, presenter: true, shown: true },
                 { tag: "participant", host: false, presenter: false, shown: false } ]
    }
    function test_launchButtonOnlyForHostOrPresenter(data) {
        O_vlMeetingStatus.isHost = data.host
        O_vlMeetingStatus.isPresenter = data.presenter
        var container = make("PollsContainer.qml")
        tryVerify(function() { return page(container) && page(container).pageKey === "PollsList" })
        var button = findChild(page(container), "launchButton")
        verify(button !== null)
        compare(button.visible, data.shown)
        waitIdle()
    }

    // The list's scroll bar is 5 pixels wide, without step buttons.
    function test_listScrollBarIsFivePixels() {
        var container = make("PollsContainer.qml")
        tryVerify(function() { return page(container) && page(container).pageKey === "PollsList" })
        var scroll = findChild(page(container), "pollsScroll")
        verify(scroll !== null)
        tryVerify(function() { return scroll.__style !== null })
        compare(scroll.__style.scrollBarWidth, 5)
        verify(!scroll.__style.controlEnable)
        waitIdle()
    }

    function test_launchAnswerAndResults() {
        var container = make("PollsContainer.qml")
        tryVerify(function() { return page(container) && page(container).pageKey === "PollsList" })
        waitIdle()
        verify(container.switchPage("PollLaunch"))
        tryVerify(function() { return page(container).pageKey === "PollLaunch" })
        var form = page(container)
        var topic = findChild(form, "topicBox")
        var send = findChild(form, "sendButton")
        var first = findChild(form, "optionField0")
        var third = findChild(form, "optionField2")
        verify(topic && send && first && third)

        topic.text = new Array(502).join("x")
        compare(topic.text.length, 500)
        compare(O_PollsImpl.pollLaunchModel().theme.length, 500)
        compare(first.maximumLength, 200)
        topic.text = "Lunch?"
        first.text = "Soup"
        verify(!send.enabled)
        third.text = "Salad"
        verify(send.enabled)
        findChild(form, "multipleRadio").checked = false
        form.send()

        tryVerify(function() { return page(container).pageKey === "Polling" }, 10000)
        var poll = page(container)
        compare(poll.pollId, 57)
        compare(O_PollsTest.sent(), ["6529 VoteID=57"])
        var body = O_PollsTest.bodies("/uc/voting/add")[0]
        compare(body.voting_options.length, 2)
        compare(body.voting_options[1].option_num, 2)
        compare(body.voting_options[1].option_content, "Salad")

        tryVerify(function() { return poll.pageInfo && poll.pageInfo.theme === "Lunch?" }, 10000)
        waitIdle()
        var button = findChild(poll, "pollingButton")
        compare(button.text, lan("VL00040", "确定"))
        verify(!button.enabled)
        tryVerify(function() { return poll.options && poll.options.count() === 2 })
        // The list makes its rows on its next layout, after the model fills.
        var radio = null
        tryVerify(function() { radio = findChild(poll, "optionRadio"); return radio !== null && radio.visible })
        radio.checked = true
        compare(poll.options.selectCount, 1)
        verify(button.enabled)
        button.clicked()

        tryVerify(function() { return poll.answered }, 10000)
        compare(button.text, lan("VL00072", "关闭"))
        // The answer reloads the options: the result rows come with the
        // list's next layout.
        var votes = null
        var counted = lan("VL00930", "（已选）") + "1 " + lan("VL00939", "票")
        tryVerify(function() { votes = findChild(poll, "optionVotes"); return votes !== null && votes.text === counted },
                  10000, "the first option's row shows the one vote")
        compare(O_PollsImpl.noPollCount, 0)
        waitIdle()
    }

    function test_tipShowsThePlainNameAndViewOpensThePoll() {
        O_PollsTipsWinMgr.content = "<b>Bob</b>"
        O_PollsTipsWinMgr.pollId = 58
        var tip = make("PollTipsContainer.qml")
        var message = findChild(tip, "tipMessage")
        verify(message !== null)
        compare(message.text, lan("VL00931", "XXX发起了一次投票").replace("XXX", "<b>Bob</b>"))
        compare(message.textFormat, Text.PlainText)
        tip.view()
        compare(O_PollsWinMgr.initPageKey, "Polling")
        compare(O_PollsWinMgr.voteNowPollId, 58)
        verify(O_PollsImpl.pollsListModel().findModelInfo(58) !== null)
        O_PollsWinMgr.setShowState(false)
        compare(O_PollsWinMgr.initPageKey, "PollsList")
    }
}
