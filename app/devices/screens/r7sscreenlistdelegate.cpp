/*
 * Links participant items to left cells: it creates the cells, styles and fills them, and turns a
 * selecting click into a signal that carries the participant's record. The selected state is read
 * from the item, not from the cell, so the same cell can be filled again from another item.
 */
#include "devices/screens/r7sscreenlistdelegate.h"

#include <QDebug>

#include "devices/screens/r7sscreenlistcelldata.h"
#include "devices/screens/r7sscreenlistleftcell.h"
#include "shell/logcategories.h"

QWidget* R7SScreenListDelegate::createItemWidget() { return new R7SScreenListLeftCell; }

void R7SScreenListDelegate::setItemWidgetByData(VLListViewData* data, QWidget* cell) {
    if (cell == nullptr) {
        qCDebug(lcMeeting) << "R7SScreenListDelegate setItemWidgetByData's itemwidget is nullptr";
        return;
    }
    // The cast gives null both for a null item and for an item of another type, so one test covers
    // both.
    auto* item = dynamic_cast<R7SScreenListCellData*>(data);
    if (item == nullptr) {
        qCDebug(lcMeeting) << "R7SScreenListDelegate setItemWidgetByData's data is nullptr";
        return;
    }
    // The cells carry the object name R7SScreenListCell: the rules select it
    // so that the clicked participant shows highlighted.
    QString sheet;
    if (item->isSelected()) {
        sheet = QStringLiteral("QWidget#R7SScreenListCell QWidget{background:#e9eff4;}");
    } else {
        sheet = QStringLiteral(
            "QWidget#R7SScreenListCell QWidget#containerWidget:hover{background:#f4f7fb;}"
            "QWidget#R7SScreenListCell QWidget#containerWidget{background:white;}");
    }
    sheet += QStringLiteral(
        "QWidget#R7SScreenListCell, QLabel#remarkNameLabel{color:#333333;font:12px Arial;}"
        "QWidget#R7SScreenListCell, QLabel#emailLable{color:#666666;font:12px Arial;}"
        "QWidget#R7SScreenListCell, QFrame#MeetingDetailPresentCellLine{background:#f5f5f5;}");
    // The sheet replaces the cell's earlier one as a whole, so a cell that was highlighted turns
    // white again when its item is no longer selected.
    cell->setStyleSheet(sheet);
    // setRoomUser is virtual: through the base type the call still reaches the left cell's
    // version, which also picks the icon.
    if (auto* left = qobject_cast<R7SScreenListCell*>(cell)) left->setRoomUser(item->roomUser());
}

void R7SScreenListDelegate::onClick(QWidget* /*cell*/, VLListViewData* data, bool selected) {
    // A click that ends a selection reports nothing.
    if (!selected) return;
    auto* item = dynamic_cast<R7SScreenListCellData*>(data);
    if (item == nullptr) {
        qCDebug(lcMeeting) << "R7SScreenListDelegate onClick's data is nullptr";
        return;
    }
    emit sig_clickRoomUser(item->roomUser());
}
