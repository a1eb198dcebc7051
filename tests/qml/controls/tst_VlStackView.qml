import QtQuick 2.15
import QtTest 1.15
import Controls 1.0

TestCase {
    id: testCase
    name: "VlStackView"
    width: 200
    height: 200
    when: windowShown

    Component {
        id: pageCom
        Item {
            property string pageKey
            property bool allowExit: true
            property int entered: 0
            function beforSwitchExit() {
                return allowExit
            }
            function afterSwitchEnter() {
                entered++
            }
        }
    }
    Component {
        id: ownerCom
        Item {
            width: 200
            height: 200
            property int created: 0
            property alias stack: stackView
            function compareItemObject(item, key) {
                return item.pageKey === key
            }
            function createItemObject(key, stack) {
                created++
                return pageCom.createObject(stack, { "pageKey": key })
            }
            VlStackView {
                id: stackView
                anchors.fill: parent
            }
        }
    }

    function test_switchPushesPopsAndCaches() {
        var owner = createTemporaryObject(ownerCom, testCase)
        var stack = owner.stack
        verify(stack.switchPage("a"))
        var a = stack.currentItem
        compare(a.pageKey, "a")
        compare(a.entered, 1)
        verify(stack.switchPage("b"))
        compare(stack.depth, 2)
        compare(owner.created, 2)

        // Back to a page already in the stack: popped to, not made again.
        verify(stack.switchPage("a"))
        compare(stack.depth, 1)
        compare(stack.currentItem, a)
        compare(owner.created, 2)
        compare(a.entered, 2)

        // b comes from the cache.
        verify(stack.switchPage("b"))
        compare(stack.depth, 2)
        compare(owner.created, 2)
        compare(stack.currentItem.pageKey, "b")
        compare(stack.itemList.length, 2)
    }

    function test_pageCanRefuseToLeave() {
        var owner = createTemporaryObject(ownerCom, testCase)
        var stack = owner.stack
        stack.switchPage("a")
        stack.currentItem.allowExit = false
        verify(!stack.switchPage("c"))
        compare(stack.currentItem.pageKey, "a")
        compare(owner.created, 1)
        stack.currentItem.allowExit = true
        verify(stack.switchPage("c"))
        compare(stack.currentItem.pageKey, "c")
    }

    function test_withoutCacheEveryVisitMakesAPage() {
        var owner = createTemporaryObject(ownerCom, testCase)
        var stack = owner.stack
        stack.cacheEnable = false
        stack.switchPage("a")
        stack.switchPage("b")
        stack.switchPage("a")
        stack.switchPage("b")
        compare(owner.created, 3)
        compare(stack.itemList.length, 0)
    }
}
