/*
 * Supplies a document's list key, sort order and filter text from its plain fields.
 */
#include "panels/qml/doccelldata.h"

#include <typeinfo>

#include "shell/guicommon.h"

DocCellData::~DocCellData() = default;

QString DocCellData::key() const { return GuiCommon::guidToString(guid); }

bool DocCellData::lessThan(VLListViewData* other) {
    // Requires exactly this class before the cast below; equal times give false both ways.
    if (other == nullptr || typeid(*other) != typeid(DocCellData)) return false;
    return uploadTime > static_cast<DocCellData*>(other)->uploadTime;
}

QString DocCellData::description() { return QStringLiteral("title:%1; uploadtime:%2").arg(title).arg(uploadTime); }

QString DocCellData::filterText() { return title; }
