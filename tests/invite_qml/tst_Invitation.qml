import QtQuick 2.15
import QtTest 1.15

// The invitation windows' pages: the contacts page first, the tabs, a room
// set again bringing back the first page, the address box dropping blanks,
// the pictures the buttons show, and the contacts page's empty state.
TestCase {
    id: testCase
    name: "Invitation"
    width: 813
    height: 580
    when: windowShown
    visible: true

    readonly property string base: "qrc:/VlQml/VlQml/Invitation/Invitation/"

    function lan(key, text) { return O_VlLan.lanValue(O_VlLan.curLanIndex, key, text) }
    function make(file, w, h) {
        var component = Qt.createComponent(base + file)
        compare(component.status, Component.Ready, component.errorString())
        var item = createTemporaryObject(component, testCase, { "width": w, "height": h })
        verify(item !== null)
        return item
    }
    function page(container) { return container.stack.currentItem }
    function settle(container) { tryCompare(container.stack, "busy", false) }

    function test_firstPageTabsAndRoomChange() {
        var container = make("InvitationContainer.qml", 813, 580)
        tryVerify(function() { return page(container) && page(container).pageKey === "InviteByContacts" })
        compare(container.currentPageKey, "InviteByContacts")
        var contactsTab = findChild(container, "contactsTab")
        var emailTab = findChild(container, "emailTab")
        compare(contactsTab.text, lan("VL10623", "联系人邀请"))
        compare(emailTab.text, lan("VL10488", "通过邮件邀请"))
        compare(contactsTab.width, 813 / 4)
        compare(contactsTab.height, 40)
        compare(findChild(contactsTab, "tabLabel").color, "#008aff")
        compare(findChild(emailTab, "tabLabel").color, "#666666")

        mouseClick(emailTab)
        tryVerify(function() { return page(container).pageKey === "InviteByEmail" })
        settle(container)
        compare(container.currentPageKey, "InviteByEmail")
        var emailPage = page(container)

        // The same room again still returns to the first page; the e-mail
        // page is kept for the next visit.
        O_InvitationMgr.roomId = O_InvitationMgr.roomId
        tryVerify(function() { return page(container).pageKey === "InviteByContacts" })
        settle(container)
        verify(container.switchPage("InviteByEmail"))
        settle(container)
        verify(page(container) === emailPage)
    }

    function test_addressBoxDropsBlanksAsTyped_data() {
        return [ { tag: "spaces", typed: "ann@x.org, bo@y.org", kept: "ann@x.org,bo@y.org" },
                 { tag: "tabs and line breaks", typed: "a@x.org\t,\nb@y.org ", kept: "a@x.org,b@y.org" },
                 { tag: "nothing to drop", typed: "abc", kept: "abc" } ]
    }
    function test_addressBoxDropsBlanksAsTyped(data) {
        var container = make("InvitationContainer.qml", 813, 580)
        tryVerify(function() { return page(container) !== null })
        verify(container.switchPage("InviteByEmail"))
        settle(container)
        var area = findChild(page(container), "addressArea")
        verify(area !== null)
        area.text = data.typed
        compare(area.text, data.kept)
        if (data.typed !== data.kept)
            compare(area.cursorPosition, data.kept.length)
    }

    function test_emptyAddressListToastsAndSendsNothing() {
        var container = make("InvitationContainer.qml", 813, 580)
        tryVerify(function() { return page(container) !== null })
        verify(container.switchPage("InviteByEmail"))
        settle(container)
        var impl = page(container).impl
        var toasts = createTemporaryObject(spyCom, testCase, { "target": impl, "signalName": "sigToastMsg" })
        verify(!impl.sendInviteEmail(5001, ",,", new Date(), ""))
        compare(toasts.count, 1)
        compare(toasts.signalArguments[0][0], lan("VL00056", "请输入有效的电子邮件地址"))
        compare(impl.inviteLoading, false)
    }

    function test_mailButtonsShowTheirPictures_data() {
        return [ { tag: "logged in", file: "InvitationContainer.qml", w: 813, h: 580, email: true },
                 { tag: "guest", file: "VlNoLoginInvitationContent.qml", w: 400, h: 294, email: false } ]
    }
    function test_mailButtonsShowTheirPictures(data) {
        var root = make(data.file, data.w, data.h)
        var holder = root
        if (data.email) {
            tryVerify(function() { return page(root) !== null })
            verify(root.switchPage("InviteByEmail"))
            settle(root)
            holder = page(root)
        }
        var names = { "defaultMailButton": "InviteByLocalMail", "gmailButton": "InviteByGmail" }
        for (var name in names) {
            var button = findChild(holder, name)
            verify(button !== null, name)
            var icon = findChild(button, "icon")
            compare(String(icon.source), "qrc:/new/prefix1/image/skin/" + names[name] + "Normal.png")
            tryCompare(icon, "status", Image.Ready)
            compare(icon.width, 60)
            compare(icon.height, 60)
        }
        verify(findChild(holder, "copyInfoLink").text === lan("VL00142", "复制邀请信息"))
        verify(findChild(holder, "copyUrlLink").text === lan("VL00140", "复制链接"))
    }

    function test_contactsPageWithNoContacts() {
        var container = make("InvitationContainer.qml", 813, 580)
        tryVerify(function() { return page(container) && page(container).pageKey === "InviteByContacts" })
        var contacts = page(container)
        var invite = findChild(contacts, "inviteButton")
        compare(invite.enabled, false)
        compare(findChild(contacts, "pickedTitle").text, lan("VL10628", "已选联系人") + " 0/2000")
        compare(findChild(contacts, "pickAllLink").visible, false)
        var search = findChild(contacts, "searchField")
        compare(search.maximumLength, 63)
        search.text = "nobody"
        verify(contacts.searching)
        compare(findChild(contacts, "noResult").visible, true)
        // A room set again starts from an empty search.
        O_InvitationMgr.roomId = O_InvitationMgr.roomId
        compare(search.text, "")
        verify(!contacts.searching)
    }

    function test_searchTextIsHighlightedAndNamelessContactsShowTheirAddress() {
        var container = make("InvitationContainer.qml", 813, 580)
        tryVerify(function() { return page(container) && page(container).pageKey === "InviteByContacts" })
        var contacts = page(container)
        compare(contacts.highlight("Ann <b>", "an"),
                "<font color=\"#00a0e9\">An</font>n &lt;b&gt;")
        compare(contacts.highlight("a&b", ""), "a&amp;b")
        compare(contacts.shownName("Ann", "ann@x.org"), "Ann")
        compare(contacts.shownName("", "carol@x.org"), "carol@x.org")
    }

    Component {
        id: spyCom
        SignalSpy {}
    }
}
