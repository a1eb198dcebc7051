// The schedule form: topic, start, duration, zone, description and
// recurrence of a new or edited meeting. The times live in the form's
// ScheduleMeetingImpl as a date text and list rows; the texts and the rule
// in the MeetingInfo of its MeetingDetailImpl. Enter commits, Esc closes.
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0
import VlImpl 1.0
import "ScheduleFormFun.js" as Fun

FocusScope {
    id: root

    property var winMgr: typeof O_vlScheduleMeetingWinMgr !== "undefined" ? O_vlScheduleMeetingWinMgr : null
    readonly property var roomId: root.winMgr ? root.winMgr.roomId : 0
    readonly property bool editing: Number(root.roomId) !== 0
    property alias impl: scheduleImpl
    property alias detail: detailImpl
    readonly property var info: detailImpl.meetingInfo
    readonly property bool mode24: GlobalStyle.gTimeMode
    readonly property bool busy: scheduleImpl.loading || detailImpl.loading
    readonly property int maxDescChars: 300
    readonly property bool descTooLong: descArea.text.length > root.maxDescChars
    // The description was cut at the limit while typing.
    property bool descCut: false
    // The last message shown to the user.
    property string errorText
    property var hourList: root.winMgr ? root.winMgr.hourModel() : null
    property var minuteList: root.winMgr ? root.winMgr.minutesModel() : null
    property var zoneList: root.winMgr ? root.winMgr.timeZoneModel() : null
    readonly property int startHour24: root.hourList && scheduleImpl.startHourIndex >= 0
                                       ? Number(root.hourList.textAt(scheduleImpl.startHourIndex)) : -1
    readonly property int startMinute: root.minuteList && scheduleImpl.startMinutesIndex >= 0
                                       ? Number(root.minuteList.textAt(scheduleImpl.startMinutesIndex)) : -1
    readonly property int durationHours: Math.floor(scheduleImpl.durationMin / 60)
    readonly property int durationMinutes: scheduleImpl.durationMin % 60
    readonly property string startEntry: Fun.entryText(scheduleImpl.startDate, root.startHour24, root.startMinute)
    readonly property string endEntry: Fun.addMinutes(root.startEntry, scheduleImpl.durationMin)
    readonly property string zoneId: root.zoneList ? root.zoneList.textAt(scheduleImpl.ianaIdIndex) : ""
    readonly property string topicPlaceholder: root.lan("VL10586", "xxx的预约会议").replace("xxx", root.displayName())

    property alias topicField: topicField
    // The characters the last edit of the topic left out, one of each.
    property string topicDropped: ""
    property alias startDateField: startDateField
    property alias startHourBox: startHourBox
    property alias ampmBox: ampmBox
    property alias startMinuteBox: startMinuteBox
    property alias durationHourBox: durationHourBox
    property alias durationMinuteBox: durationMinuteBox
    property alias zoneBox: zoneBox
    property alias descArea: descArea
    property alias repeatBox: repeatBox
    property alias commitButton: commitButton
    property alias cancelButton: cancelButton
    property alias busyOverlay: busyOverlay
    property alias calendar: calendar

    signal closeRequested()

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    // A value of the style table's text area group.
    function areaStyle(name, def) {
        var styles = O_Style.styles.VlTextAreaStyle
        return (styles !== undefined && styles[name] !== undefined) ? styles[name] : def
    }
    function displayName() {
        var mgr = typeof O_LoginUserMgr !== "undefined" ? O_LoginUserMgr : null
        var user = mgr ? mgr.loginUser() : null
        return user ? user.displayName : ""
    }
    function showError(text) {
        root.errorText = text
        var win = root.Window.window
        if (win && text !== "")
            VlToastMgr.showToast(win, false, text, 3000)
    }

    // A new meeting starts empty at the next half hour; an edited one is
    // read from the server first.
    function reload() {
        if (!root.editing) {
            root.info.title = ""
            root.info.desc = ""
            root.info.isRepeat = false
            topicField.text = ""
            descArea.text = ""
            scheduleImpl.initMeetingTime(0, "", new Date(), new Date())
            return
        }
        detailImpl.load(Number(root.roomId))
    }
    function fillFromInfo() {
        topicField.text = Fun.filterTopic(root.info.title)
        descArea.text = root.info.desc
        scheduleImpl.initMeetingTime(Number(root.roomId), root.info.timeZone, root.info.hopeStartTime,
                                     root.info.hopeEndTime)
    }

    function setStartHour(hour24) {
        if (root.hourList)
            scheduleImpl.startHourIndex = root.hourList.indexOf(Fun.pad2(hour24))
    }
    function setDuration(hours, minutes) {
        scheduleImpl.durationMin = hours * 60 + minutes
    }
    // The end rows follow the start and the duration; they are not shown.
    function syncEnd() {
        var end = root.endEntry
        if (end === "" || !root.hourList || !root.minuteList)
            return
        scheduleImpl.endDate = end.substring(0, 10)
        scheduleImpl.endHourIndex = root.hourList.indexOf(end.substring(11, 13))
        scheduleImpl.endMinutesIndex = root.minuteList.indexOf(end.substring(14, 16))
    }
    function keepDayInRule() {
        var day = Fun.parseDate(scheduleImpl.startDate)
        var rule = root.info ? root.info.repeatRule : null
        if (!day || !rule)
            return
        var facts = Fun.dayFacts(day)
        rule.monthWeekNo = facts.monthWeekNo
        rule.monthWeekday = facts.monthWeekday
        rule.bymonth = facts.bymonth
        rule.bymonthday = facts.bymonthday
    }

    function commit() {
        if (root.busy || root.descTooLong)
            return false
        var topic = topicField.text.length > 0 ? topicField.text : root.topicPlaceholder
        root.info.title = topic
        root.info.desc = descArea.text
        root.syncEnd()
        return scheduleImpl.commit(topic, root.startEntry, root.endEntry, root.zoneId, descArea.text, root.info)
    }

    function openRecurrence() {
        var win = recurrenceComponent.createObject(null, {
                                                        "meetingInfo": root.info,
                                                        "startDate": Fun.parseDate(scheduleImpl.startDate)
                                                                     || new Date()
                                                    })
        if (!win)
            return null
        win.signalDone.connect(function (rule) {
            var own = root.info.repeatRule
            if (rule !== own) {
                own.freq = rule.freq
                own.interval = rule.interval
                own.byday = rule.byday
                own.monthRepeatType = rule.monthRepeatType
            }
            root.info.isRepeat = true
            win.closeWin()
        })
        win.signalCancel.connect(function () { win.closeWin() })
        win.open()
        return win
    }

    Component.onCompleted: root.reload()
    onRoomIdChanged: root.reload()
    onStartEntryChanged: root.syncEnd()
    Keys.onReturnPressed: root.commit()
    Keys.onEnterPressed: root.commit()
    Keys.onEscapePressed: root.closeRequested()

    ScheduleMeetingImpl {
        id: scheduleImpl
        onSigErrorMsg: root.showError(strErrorMsg)
        onSigHttpSuccessed: root.closeRequested()
        onStartDateChanged: root.keepDayInRule()
        onDurationMinChanged: root.syncEnd()
    }
    MeetingDetailImpl {
        id: detailImpl
        onLoadSuccessed: root.fillFromInfo()
        onSignLoadError: root.showError(strError)
    }
    Connections {
        target: root.winMgr
        ignoreUnknownSignals: true
        function onMeetingInfoChanged(roomId) { root.reload() }
    }
    Component {
        id: recurrenceComponent
        RecurringSettingWin {}
    }

    // An opaque page: the window's shadow falls around it, not under each text.
    Rectangle {
        anchors.fill: parent
        color: GlobalStyle.gBkColor
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.bottomMargin: buttons.height + 40
        contentHeight: form.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Grid {
            id: form
            x: 30
            y: 20
            width: flick.width - 60
            columns: 2
            columnSpacing: 12
            rowSpacing: 14
            verticalItemAlignment: Grid.AlignVCenter
            // As wide as a FormLabel.
            readonly property int labelWidth: 100
            readonly property int fieldWidth: Math.max(120, width - labelWidth - columnSpacing)

            FormLabel { text: root.lan("VL10072", "主题：") }
            Column {
                spacing: 2
                FormTextField {
                    id: topicField
                    KeyNavigation.tab: startDateField
                    KeyNavigation.backtab: cancelButton
                    objectName: "topicField"
                    width: form.fieldWidth
                    focus: true
                    selectByMouse: true
                    placeholderText: root.topicPlaceholder
                    Keys.onReturnPressed: root.commit()
                    Keys.onEnterPressed: root.commit()
                    onTextEdited: {
                        var clean = Fun.filterTopic(text)
                        root.topicDropped = Fun.droppedTopicChars(text)
                        if (clean !== text) {
                            var pos = cursorPosition - (text.length - clean.length)
                            text = clean
                            cursorPosition = Math.max(0, Math.min(pos, clean.length))
                        }
                    }
                }
                // Says which typed characters a topic cannot hold.
                Text {
                    objectName: "topicWarning"
                    width: form.fieldWidth
                    visible: root.topicDropped !== ""
                    text: root.lan("VL90867", "主题不能包含这些字符，已删去：%1").replace("%1", root.topicDropped)
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 12
                    color: "#ff0000"
                }
            }

            FormLabel { text: root.lan("VL00114", "开始：") }
            Row {
                spacing: 8
                FormTextField {
                    id: startDateField
                    KeyNavigation.tab: startHourBox
                    KeyNavigation.backtab: topicField
                    objectName: "startDateField"
                    width: 120
                    readOnly: true
                    text: scheduleImpl.startDate
                    Keys.onSpacePressed: calendarOpen()
                    function calendarOpen() {
                        calendar.selectedDate = Fun.parseDate(scheduleImpl.startDate) || new Date()
                        calendar.show(startDateField, 0, startDateField.height, 260, 240)
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: startDateField.calendarOpen()
                    }
                }
                FormComboBox {
                    id: startHourBox
                    KeyNavigation.tab: ampmBox.visible ? ampmBox : startMinuteBox
                    KeyNavigation.backtab: startDateField
                    objectName: "startHourBox"
                    width: 72
                    model: Fun.hourTexts(root.mode24)
                    currentIndex: Fun.hourRow(root.startHour24, root.mode24)
                    onActivated: root.setStartHour(Fun.hour24Of(index, ampmBox.currentIndex, root.mode24))
                }
                FormComboBox {
                    id: ampmBox
                    KeyNavigation.tab: startMinuteBox
                    KeyNavigation.backtab: startHourBox
                    objectName: "ampmBox"
                    width: 72
                    visible: !root.mode24
                    model: [Qt.locale().amText || "AM", Qt.locale().pmText || "PM"]
                    currentIndex: Fun.ampmRow(root.startHour24)
                    onActivated: root.setStartHour(Fun.hour24Of(startHourBox.currentIndex, index, false))
                }
                FormComboBox {
                    id: startMinuteBox
                    KeyNavigation.tab: durationHourBox
                    KeyNavigation.backtab: ampmBox.visible ? ampmBox : startHourBox
                    objectName: "startMinuteBox"
                    width: 72
                    model: root.minuteList
                    textRole: "text"
                    currentIndex: scheduleImpl.startMinutesIndex
                    onActivated: scheduleImpl.startMinutesIndex = index
                }
            }

            FormLabel { text: root.lan("VL00846", "会议时长：") }
            Row {
                spacing: 8
                FormComboBox {
                    id: durationHourBox
                    KeyNavigation.tab: durationMinuteBox
                    KeyNavigation.backtab: startMinuteBox
                    objectName: "durationHourBox"
                    width: 72
                    model: Fun.durationHours(root.durationMinutes)
                    currentIndex: model.indexOf(root.durationHours)
                    onActivated: root.setDuration(model[index], root.durationMinutes)
                }
                FormLabel { width: implicitWidth; text: root.lan("VL00847", "小时") }
                FormComboBox {
                    id: durationMinuteBox
                    KeyNavigation.tab: zoneBox
                    KeyNavigation.backtab: durationHourBox
                    objectName: "durationMinuteBox"
                    width: 72
                    model: Fun.durationMinutes(root.durationHours)
                    currentIndex: model.indexOf(root.durationMinutes)
                    onActivated: root.setDuration(root.durationHours, model[index])
                }
                FormLabel { width: implicitWidth; text: root.lan("VL00848", "分钟") }
            }

            FormLabel { text: root.lan("VL10585", "时区：") }
            FormComboBox {
                id: zoneBox
                KeyNavigation.tab: descArea
                KeyNavigation.backtab: durationMinuteBox
                objectName: "zoneBox"
                width: form.fieldWidth
                model: root.zoneList
                textRole: "text"
                currentIndex: scheduleImpl.ianaIdIndex
                onActivated: {
                    // The chosen zone is the one committed; the start moves to
                    // the next half hour there.
                    scheduleImpl.ianaIdIndex = index
                    scheduleImpl.updateTimeToTimeZone(index)
                }
            }

            FormLabel { text: root.lan("VL10612", "会议内容：") }
            Column {
                spacing: 4
                ScrollView {
                    width: form.fieldWidth
                    height: 90
                    TextArea {
                        id: descArea
                        objectName: "descArea"
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        placeholderText: root.lan("VL10449", "请输入会议信息...")
                        font.family: GlobalStyle.gFontFamily
                        font.pointSize: TF.pi2Po(root.areaStyle("fontSize", 14))
                        color: root.areaStyle("textColor", "#333333")
                        placeholderTextColor: root.areaStyle("placeholderTextColor", "#bfbfbf")
                        selectionColor: root.areaStyle("selectionColor", "#00aeff")
                        selectedTextColor: root.areaStyle("selectedTextColor", "white")
                        background: Rectangle {
                            color: root.areaStyle("bkColor", "white")
                            border.width: root.areaStyle("frameWidth", 1)
                            border.color: descArea.activeFocus ? root.areaStyle("frameFocusColor", "#00aeff")
                                                               : root.areaStyle("frameColor", "#c2c2c2")
                        }
                        // Enter commits and Tab moves on: the description is one line of text.
                        Keys.onReturnPressed: root.commit()
                        Keys.onEnterPressed: root.commit()
                        Keys.onTabPressed: repeatBox.forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: zoneBox.forceActiveFocus(Qt.BacktabFocusReason)
                        onTextChanged: {
                            var clean = Fun.cleanDesc(text, root.maxDescChars)
                            if (clean === text) {
                                if (text.length < root.maxDescChars)
                                    root.descCut = false
                                return
                            }
                            root.descCut = clean.length < text.replace(/[\r\n]/g, "").length
                            var pos = cursorPosition
                            text = clean
                            cursorPosition = Math.min(pos, clean.length)
                        }
                    }
                }
                Text {
                    objectName: "descWarning"
                    visible: root.descCut || root.descTooLong
                    text: root.lan("VL10587", "最多只能输入300个字符")
                    textFormat: Text.PlainText
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 12
                    color: "#ff0000"
                }
            }

            Item { width: form.labelWidth; height: 1 }
            Row {
                spacing: 12
                FormCheckBox {
                    id: repeatBox
                    KeyNavigation.tab: commitButton
                    KeyNavigation.backtab: descArea
                    objectName: "repeatBox"
                    text: root.lan("VL00855", "定期会议")
                    checked: root.info ? root.info.isRepeat : false
                    onClicked: {
                        // The meeting decides; the window answers later.
                        var want = checked
                        checked = Qt.binding(function () { return root.info ? root.info.isRepeat : false })
                        if (want)
                            root.openRecurrence()
                        else
                            root.info.isRepeat = false
                    }
                }
                Text {
                    objectName: "repeatSummary"
                    anchors.verticalCenter: parent.verticalCenter
                    width: form.fieldWidth - repeatBox.width - 12
                    visible: root.info ? root.info.isRepeat : false
                    text: root.info && root.info.isRepeat
                          ? TF.returnRecRoluStr(root.info.repeatRule, Fun.parseDate(scheduleImpl.startDate) || new Date())
                          : ""
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    font.family: GlobalStyle.gFontFamily
                    font.pixelSize: 12
                    color: "#666666"
                }
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 12
        FormButton {
            id: commitButton
            KeyNavigation.tab: cancelButton
            KeyNavigation.backtab: repeatBox
            objectName: "commitButton"
            confirm: true
            text: root.editing ? root.lan("VL10121", "保存") : root.lan("VL10511", "预约")
            enabled: !root.busy && !root.descTooLong
            onClicked: root.commit()
        }
        FormButton {
            id: cancelButton
            KeyNavigation.tab: topicField
            KeyNavigation.backtab: commitButton
            objectName: "cancelButton"
            text: root.lan("VL10170", "取消")
            onClicked: root.closeRequested()
        }
    }

    VlPopCalendar {
        id: calendar
        objectName: "startCalendar"
        // Month and day names in the interface's language.
        localLan: O_VlLan.curLanIndex === 1 ? "zh_CN" : "en_US"
        minimumDate: new Date()
        onDateClicked: {
            scheduleImpl.startDate = Qt.formatDate(date, "yyyy-MM-dd")
            calendar.hide()
        }
    }

    // While a request or the meeting's load is out, nothing below takes input.
    Rectangle {
        id: busyOverlay
        objectName: "busyOverlay"
        anchors.fill: parent
        visible: root.busy
        color: "#40ffffff"
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: busyOverlay.visible
        }
    }

    component FormLabel: Text {
        width: 100
        height: 30
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: GlobalStyle.gFontFamily
        font.pointSize: TF.pi2Po(14)
        color: "#333333"
    }
}
