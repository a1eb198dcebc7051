// Page stack: pages are made once by the owner's createItemObject, kept, and
// popped back to when switched to again.
import QtQuick 2.15
import QtQuick.Controls 1.4

StackView {
    id: stack

    property var itemList: ({})
    property bool cacheEnable: true

    function switchPage(pageKey) {
        if (currentItem && currentItem.beforSwitchExit && !currentItem.beforSwitchExit())
            return false
        var owner = stack.parent
        var inStack = find(function (item) { return owner.compareItemObject(item, pageKey) })
        if (inStack) {
            pop(inStack)
        } else {
            var page = cacheEnable ? itemList[pageKey] : undefined
            if (!page) {
                page = owner.createItemObject(pageKey, stack)
                if (!page)
                    return false
                if (cacheEnable)
                    itemList[pageKey] = page
            }
            push({ item: page, destroyOnPop: !cacheEnable })
        }
        if (currentItem && currentItem.afterSwitchEnter)
            currentItem.afterSwitchEnter()
        return true
    }

    delegate: StackViewDelegate {}
}
