// The document list: rows from the documents service's addFile (newest
// first, a repeated GUID updating its row), the cells' texts and icons, the
// list's tips, filtering by title and deleting a document from its cell.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <memory>

#include "conference/containerstub.h"
#include "eventwait.h"
#include "panels/qml/doccell.h"
#include "panels/qml/doccelldata.h"
#include "panels/qml/docimpl.h"
#include "panels/qml/doclistdelegate.h"
#include "shell/guicommon.h"
#include "vlclock/vlmanualclock.h"
#include "widgets/filterlistview.h"
#include "widgets/meessageboxcell.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vlpushbutton.h"

namespace {

// Notes the Data1 of the GUIDs it is asked to delete, so a test can compare deletions as plain
// numbers. It removes nothing itself, so a row that goes from the list was taken out by the list's
// own code.
class DeletingContainer : public ContainerStub {
public:
    void DelRoomFile(const GUID* id) override { deleted.push_back(id->Data1); }
    std::vector<uint32_t> deleted;
};

// Sets Data1 and leaves the other fields zero, so two of these GUIDs are equal exactly when their
// numbers are.
GUID Guid(uint32_t n) {
    GUID g{};
    g.Data1 = n;
    return g;
}

class DocListTest : public ::testing::Test {
protected:
    // The service gets its container first, then the delegate gets the service and connects to it,
    // since connectDocImpl takes no argument and works on what setDocImpl stored. The view comes
    // last and is a child of host.
    void SetUp() override {
        doc.bindContainer(&room);
        delegate = std::make_unique<DocListDelegate>();
        delegate->setDocImpl(&doc);
        delegate->connectDocImpl();
        host.resize(400, 600);
        view = new FilterListView(&host);
        view->setDelegate(delegate.get());
        view->setGeometry(0, 0, 400, 600);
        host.show();
    }
    // The view is deleted before the delegate it was given, so it does not outlive it. Deleting
    // the child also takes it out of host, which would otherwise delete it again when the fixture
    // is destroyed.
    void TearDown() override {
        MessageboxManage::getInstance()->closeAll();
        delete view;
        delegate.reset();
    }
    // A document as the service announces it, delivered (queued) and sorted.
    void Add(const QString& title, time_t time, uint32_t id) {
        emit doc.addFile(title, time, QStringLiteral("1.00 KB"), Guid(id));
        // The signal reaches the delegate as a queued call, so it is delivered here by hand, for
        // this receiver alone.
        QCoreApplication::sendPostedEvents(delegate.get(), QEvent::MetaCall);
        // The manual clock stands still by itself. Moving it by the sort delay lets the pending
        // sort run, so the caller sees the rows in their final order.
        clock.advance(VLListVidewDelegate::kSortDelayMs);
    }
    QStringList Titles() const {
        QStringList out;
        for (VLListViewData* row : delegate->viewDataList()) out << static_cast<DocCellData*>(row)->title;
        return out;
    }

    VLManualClock clock;  // before the delegate: its timers run on it
    DeletingContainer room;
    DocImpl doc;
    std::unique_ptr<DocListDelegate> delegate;
    QWidget host;
    FilterListView* view = nullptr;
};

TEST_F(DocListTest, NewestDocumentsComeFirstAndARepeatedGuidUpdatesItsRow) {
    Add("a.pdf", 100, 1);
    Add("c.pdf", 300, 3);
    Add("b.pdf", 200, 2);
    EXPECT_EQ(QStringList({"c.pdf", "b.pdf", "a.pdf"}), Titles());
    // GUID 1 was the oldest row at time 100. With time 400 it takes the new title and moves from
    // last to first, and the count stays 3.
    Add("a2.pdf", 400, 1);
    EXPECT_EQ(QStringList({"a2.pdf", "c.pdf", "b.pdf"}), Titles());
    EXPECT_EQ(3, delegate->dataCount());
}

TEST_F(DocListTest, RowsAnswerTheirKeyOrderDescriptionAndFilterText) {
    DocCellData a;
    a.title = "report.pdf";
    a.uploadTime = 1500000000;
    a.guid = Guid(0xABCDEF01);
    DocCellData b;
    b.uploadTime = 1500000000;
    EXPECT_EQ(QStringLiteral("title:report.pdf; uploadtime:1500000000"), a.description());
    EXPECT_EQ(QStringLiteral("report.pdf"), a.filterText());
    EXPECT_EQ(GuiCommon::guidToString(a.guid), a.key());
    // With equal upload times neither row is less than the other, as a sort's comparison requires,
    // and a null row compares as false.
    EXPECT_FALSE(a.lessThan(&b));
    EXPECT_FALSE(b.lessThan(&a));
    EXPECT_FALSE(a.lessThan(nullptr));
    b.uploadTime = 1;
    // Less means nearer the top: the later time 1500000000 sorts before time 1, which puts the
    // newest documents first.
    EXPECT_TRUE(a.lessThan(&b));
}

TEST_F(DocListTest, TheTipsAndTheFilterByTitle) {
    EXPECT_EQ(QStringLiteral("你还没有上传任何文档"), delegate->emptyTips());
    EXPECT_EQ(QStringLiteral("没有搜索到相匹配的文档信息"), delegate->filteredTips());
    Add("minutes.docx", 1, 1);
    Add("budget.xlsx", 2, 2);
    delegate->filterItem("budget");
    // filterItem takes effect after its own delay, so the titles are read once the clock has
    // passed it.
    clock.advance(VLListVidewDelegate::kFilterDelayMs);
    EXPECT_EQ(QStringList({"budget.xlsx"}), Titles());
    // Created after the first search, so it holds signals from the second one alone. That search
    // matches no title, and the last signal carries true.
    QSignalSpy filtered(delegate.get(), &VLListVidewDelegate::dataFiltered);
    delegate->filterItem("nothing");
    clock.advance(VLListVidewDelegate::kFilterDelayMs);
    EXPECT_TRUE(Titles().isEmpty());
    ASSERT_GE(filtered.count(), 1);
    EXPECT_TRUE(filtered.last().at(0).toBool());
}

TEST_F(DocListTest, ACellShowsItsDocumentAsPlainText) {
    std::unique_ptr<QWidget> widget(delegate->createItemWidget());
    auto* cell = qobject_cast<DocCell*>(widget.get());
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(QSize(320, 90), cell->size());
    DocCellData row;
    // The tags must survive as literal characters, and the 80 wide letters make the title too long
    // for the label. The text is therefore cut to at most 190 pixels and ends in an ellipsis,
    // while the tooltip keeps the whole title.
    row.title = "<b>" + QString(80, 'w') + "</b>.pdf";
    row.uploadTime = 1500000000;
    row.sizeText = "2.00 MB";
    row.guid = Guid(7);
    delegate->setItemWidgetByData(&row, cell);
    EXPECT_EQ(Qt::PlainText, cell->titleLabel()->textFormat());
    EXPECT_EQ(row.title, cell->titleLabel()->toolTip());
    EXPECT_TRUE(cell->titleLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(cell->titleLabel()->fontMetrics().horizontalAdvance(cell->titleLabel()->text()), 190);
    EXPECT_EQ(QStringLiteral("2.00 MB"), cell->sizeLabel()->text());
    EXPECT_EQ(GuiCommon::dateText(1500000000) + " " + GuiCommon::timeText(1500000000), cell->timeLabel()->text());
    EXPECT_EQ(7u, cell->guid().Data1);
    delegate->setItemWidgetByData(nullptr, cell);  // logged, kept
    EXPECT_EQ(QStringLiteral("2.00 MB"), cell->sizeLabel()->text());
}

TEST_F(DocListTest, IconsComeFromTheTypeAndNoFileIsMade) {
    const QString probe = QCoreApplication::applicationDirPath() + "/temp.pdf";
    const QPixmap first = DocCell::iconForSuffix("pdf");
    EXPECT_FALSE(QFile::exists(probe));
    // Copies of one pixmap share a cache key, so equal keys show that the second call returned the
    // same image and did not build a new one.
    EXPECT_EQ(first.cacheKey(), DocCell::iconForSuffix("pdf").cacheKey());
    DocCell::iconForSuffix("../../x");  // a peer's suffix names no file
    EXPECT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/temp.../../x"));
}

TEST_F(DocListTest, ConfirmingTheQuestionDeletesTheDocumentAndItsRow) {
    Add("a.pdf", 1, 1);
    Add("b.pdf", 2, 2);
    std::unique_ptr<QWidget> widget(delegate->createItemWidget());
    auto* cell = qobject_cast<DocCell*>(widget.get());
    // Rows are looked up by their key, the GUID as text, so the cell stands for a.pdf although
    // b.pdf is the newer, upper row.
    delegate->setItemWidgetByData(delegate->findData(GuiCommon::guidToString(Guid(1))), cell);
    EXPECT_EQ(QStringLiteral("删除文档"), cell->deleteAction()->text());
    QSignalSpy deleted(cell, &FilterListCell::cellDeleted);
    struct Step {
        const char* name;
        bool confirm;
    };
    // The same cell is asked twice, cancelled first and confirmed second. The counts after the
    // loop cover both passes, so a deletion made by the cancelled pass would show up as a second
    // entry.
    for (const Step& s : {Step{"cancel", false}, Step{"confirm", true}}) {
        cell->deleteAction()->trigger();
        MeessageBoxCell* box = nullptr;
        // Triggering the action does not hand back the question box, so the visible top-level
        // widgets are searched until one turns up or the wait runs out.
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && qobject_cast<MeessageBoxCell*>(w)) box = qobject_cast<MeessageBoxCell*>(w);
                return box != nullptr;
            },
            5000))
            << s.name;
        (s.confirm ? box->yesButton() : box->noButton())->click();
        // Clears the answered box before the next pass searches, so that pass finds its own
        // question and not the old one.
        testsupport::FlushDeferredDeletes();
    }
    EXPECT_EQ(std::vector<uint32_t>({1u}), room.deleted);
    ASSERT_EQ(1, deleted.count());
    // The service announced no removal here, so confirming in the cell is what took the row out.
    EXPECT_EQ(QStringList({"b.pdf"}), Titles());
}

}  // namespace
