/*
 * Turns the documents that the service announces into rows keyed by GUID text, and paints those
 * rows into DocCell widgets. The service has to be set before the connection is made, or nothing
 * is connected. Announcements arrive through the event loop, while a cell's report that its
 * document is gone is handled at once and takes the row out. Filling a cell sets its style and its
 * values together, and a click runs the same filling again.
 */
#include "panels/qml/doclistdelegate.h"

#include <QDebug>
#include <memory>

#include "panels/qml/doccell.h"
#include "panels/qml/doccelldata.h"
#include "panels/qml/docimpl.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"

namespace {

// Without a language manager the caller's fallback text is returned.
QString text(const char* key, const QString& fallback) {
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    return lan ? lan->text(QString::fromLatin1(key), fallback) : fallback;
}

// This sheet is appended after the row's background rule. Some rules here have the same
// specificity as that one, and then the later rule wins, so labels stay transparent and buttons
// keep their white face because of the order.
const char* const kCellSheet =
    "QWidget#DocCell QWidget{font: 12px \"Arial\";}"
    "QWidget#DocCell QLabel, QWidget#DocCell VLPushButton{background-color: transparent;}"
    "QWidget#DocCell QLabel#DocCell_titleLabel{font: bold 15px \"Arial\"; color: black;}"
    "QWidget#DocCell QPushButton{border-style: solid; border-width: 1px; border-color: #00B2ED;"
    " background-color: white;}"
    "QWidget#DocCell QPushButton:hover{background-color: #BCE6FC;}"
    "QWidget#DocCell QPushButton:pressed{background-color: #86D0F9;}";

}  // namespace

class DocListDelegatePrivate {
public:
    explicit DocListDelegatePrivate(DocListDelegate* q) : q(q) {}
    DocListDelegate* q;
    DocImpl* docImpl = nullptr;
    QMetaObject::Connection added;
};

DocListDelegate::DocListDelegate() : d(std::make_unique<DocListDelegatePrivate>(this)) {}

DocListDelegate::~DocListDelegate() = default;

void DocListDelegate::setDocImpl(DocImpl* docImpl) { d->docImpl = docImpl; }

void DocListDelegate::connectDocImpl() {
    if (d->docImpl == nullptr) return;
    // Dropping the former connection first keeps a second call from handling one document twice.
    disconnect(d->added);
    d->added = connect(
        d->docImpl, &DocImpl::addFile, this,
        [this](QString title, time_t uploadTime, QString size, GUID guid) {
            // A document listed again (a repeated report) updates its row.
            auto* known = dynamic_cast<DocCellData*>(findData(GuiCommon::guidToString(guid)));
            // A new row gets its values before addData puts it in the list. A known row is changed
            // in place and must not be added again.
            DocCellData* row = known ? known : new DocCellData;
            row->title = title;
            row->uploadTime = static_cast<int64_t>(uploadTime);
            row->sizeText = size;
            row->guid = guid;
            row->docImpl = d->docImpl;
            if (known == nullptr) addData(row, false);
            requestSort();
        },
        Qt::QueuedConnection);
}

QWidget* DocListDelegate::createItemWidget() {
    auto* cell = new DocCell;
    connect(
        cell, &FilterListCell::cellDeleted, this,
        [this](const QString& key) {
            // The row leaves the list first and is freed at the end of this block by the
            // unique_ptr. An unknown key removes nothing, but dataChanged is still emitted.
            if (VLListViewData* row = findData(key)) {
                removeData(row);
                std::unique_ptr<VLListViewData> handedBack(row);
            }
            emit dataChanged();
        },
        Qt::DirectConnection);
    return cell;
}

void DocListDelegate::setItemWidgetByData(VLListViewData* data, QWidget* cell) {
    if (cell == nullptr) {
        qCDebug(lcQmlPanels) << "DocListWidget setItemWidgetByData's itemwidget is nullptr";
        return;
    }
    auto* row = dynamic_cast<DocCellData*>(data);
    auto* docCell = qobject_cast<DocCell*>(cell);
    if (row == nullptr || docCell == nullptr) {
        qCDebug(lcQmlPanels) << "DocListWidget setItemWidgetByData's data is nullptr";
        return;
    }
    // The selected look has no hover rule, so the pointer does not change the background of a
    // selected row.
    const QString background = row->isSelected() ? QStringLiteral("QWidget#DocCell QWidget{background-color: #e9eff4;}")
                                                 : QStringLiteral(
                                                       "QWidget#DocCell QWidget{background-color: white;}"
                                                       "QWidget#DocCell QWidget:hover{background-color: #f4f7fb;}");
    cell->setStyleSheet(background + QLatin1String(kCellSheet));
    docCell->setDocImpl(row->docImpl);
    docCell->setGuid(row->guid);
    docCell->setTitle(row->title);
    docCell->setUploadTime(row->uploadTime);
    docCell->setSizeText(row->sizeText);
}

void DocListDelegate::onClick(QWidget* cell, VLListViewData* data, bool selected) {
    // The base handler runs first, so that the refill reads isSelected() as the base leaves it.
    FilterListDelegate::onClick(cell, data, selected);
    setItemWidgetByData(data, cell);
}

QString DocListDelegate::emptyTips() { return text("VL10119", QStringLiteral("你还没有上传任何文档")); }

QString DocListDelegate::filteredTips() { return text("VL10327", QStringLiteral("没有搜索到相匹配的文档信息")); }
