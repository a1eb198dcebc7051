import QtQuick 2.15
import QtQuick.Controls 1.4
import Globle 1.0

// Pages by key. The owner (pageOwner, the parent by default) offers
// compareItemObject(item, key) and createItemObject(key, stack); pages offer
// pageKey, beforSwitchExit() and afterSwitchEnter().
StackView {
    id: stack
    property var itemList: []
    property bool cacheEnable: true
    property var pageOwner: parent
    property var enteredItem: null

    function callEnter() {
        var item = currentItem
        if (item && item !== enteredItem) {
            enteredItem = item
            if (typeof item.afterSwitchEnter === "function")
                item.afterSwitchEnter()
        }
    }

    function switchPage(pageKey) {
        var cur = currentItem
        if (cur && typeof cur.beforSwitchExit === "function" && !cur.beforSwitchExit())
            return false
        var inStack = find(function(item) { return pageOwner.compareItemObject(item, pageKey) })
        if (inStack) {
            if (inStack !== cur)
                pop({ "item": inStack, "immediate": !GlobalStyle.gAniSwitch })
        } else {
            var page = null
            if (cacheEnable) {
                for (var i = 0; i < itemList.length; ++i) {
                    if (pageOwner.compareItemObject(itemList[i], pageKey)) {
                        page = itemList[i]
                        break
                    }
                }
            }
            if (!page) {
                page = pageOwner.createItemObject(pageKey, stack)
                if (!page)
                    return false
                if (cacheEnable) {
                    var list = itemList
                    list.push(page)
                    itemList = list
                }
            }
            push({ "item": page, "destroyOnPop": !cacheEnable, "immediate": !GlobalStyle.gAniSwitch })
        }
        if (!busy)
            callEnter()
        return true
    }

    onBusyChanged: {
        if (!busy)
            callEnter()
    }

    delegate: StackViewDelegate {
        pushTransition: StackViewTransition {
            ParallelAnimation {
                PropertyAnimation { target: enterItem; property: "x"; from: enterItem.width; to: 0; duration: 400; easing.type: Easing.OutCubic }
                PropertyAnimation { target: enterItem; property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
            }
            ParallelAnimation {
                PropertyAnimation { target: exitItem; property: "opacity"; from: 1; to: 0; duration: 400; easing.type: Easing.OutCubic }
                PropertyAnimation { target: exitItem; property: "scale"; from: 1; to: 0.4; duration: 400; easing.type: Easing.OutCubic }
            }
        }
        popTransition: StackViewTransition {
            ParallelAnimation {
                PropertyAnimation { target: enterItem; property: "opacity"; from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
                PropertyAnimation { target: enterItem; property: "scale"; from: 0.4; to: 1; duration: 400; easing.type: Easing.OutCubic }
            }
            PropertyAnimation { target: exitItem; property: "x"; from: 0; to: exitItem.width; duration: 400; easing.type: Easing.OutCubic }
        }
        function transitionFinished(properties) {
            properties.exitItem.opacity = 1
            properties.exitItem.scale = 1
            properties.exitItem.x = 0
        }
    }
}
