// The meeting's documents window as the meeting reaches it: made with the
// meeting window's child widgets so that its list hears the room from the
// start, opened by the More menu beside the meeting window, and its upload
// button taking a chosen file through the documents service into the upload
// dialog.
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "conference/containerstub.h"
#include "meeting/meetingdocsui.h"
#include "meetinguifixture.h"
#include "qmlpanels/docimpl.h"
#include "qmlpanels/doclistdelegate.h"
#include "qmlpanels/docuploadui.h"
#include "tools/moremenu.h"
#include "widgets/messageboxmanage.h"

namespace {

// The room's file list; no file manager, so a started upload is refused.
class DocsRoom : public ContainerStub {
public:
    std::list<WFILELISTITEM>* GetRoomFileList() override { return &files; }
    std::list<WFILELISTITEM> files;
};

class DocumentsTest : public MeetingUiTest {
protected:
    void SetUp() override {
        MeetingUiTest::SetUp();
        ASSERT_EQ(DocImpl::current(), &docs);
        docs.bindContainer(&room);
        window->initChildWidget(nullptr);
    }
    void TearDown() override {
        MessageboxManage::getInstance()->closeAll();
        MeetingUiTest::TearDown();
    }
    MeetingDocsUI* docsUi() const { return window->documentsUi(); }
    int rows() const { return docsUi()->delegate()->dataCount(); }

    DocsRoom room;
    DocImpl docs;  // the process's one: made before any other
};

TEST_F(DocumentsTest, TheMoreMenuOpensTheListBesideTheMeetingWindow) {
    ASSERT_NE(docsUi(), nullptr);
    // A document the room announces before anyone opens the window.
    GUID id{};
    id.Data1 = 9;
    emit docs.addFile(QStringLiteral("agenda.pdf"), 100, QStringLiteral("1.00 KB"), id);
    QCoreApplication::sendPostedEvents(docsUi()->delegate(), QEvent::MetaCall);
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(docsUi()->isVisible());

    window->show();
    window->move(100, 100);
    d()->m_moreMenu.documentsAction()->trigger();
    ASSERT_TRUE(docsUi()->isVisible());
    EXPECT_EQ(docsUi()->pos(), QPoint(window->x() + window->width() + 8, 100));
}

// Right of the anchor when it fits, else left of it, else on the screen's
// right edge; never above or below the screen.
TEST_F(DocumentsTest, TheWindowGoesBesideItsAnchorOnTheScreen) {
    const QRect screen(0, 0, 1920, 1040);
    const QSize size(360, 480);
    struct Case {
        QRect anchor;
        QPoint at;
    } cases[] = {
        {{100, 100, 900, 645}, {1008, 100}}, {{1000, 50, 900, 645}, {632, 50}}, {{0, 0, 1920, 1040}, {1560, 0}},
        {{100, 800, 900, 645}, {1008, 560}}, {{100, -30, 900, 645}, {1008, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor.x() * 10000 + c.anchor.y());
        EXPECT_EQ(MeetingDocsUI::besidePosition(c.anchor, size, screen), c.at);
    }
}

TEST_F(DocumentsTest, UploadTakesTheChosenFileIntoTheUploadDialog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("minutes.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();

    QString chosen;
    docsUi()->setFileChooser([&chosen](QWidget*) { return chosen; });
    docsUi()->uploadButton()->click();  // the question cancelled: nothing
    EXPECT_EQ(docsUi()->uploadDialog(), nullptr);

    chosen = path;
    docsUi()->uploadButton()->click();
    DocUploadUI* dialog = docsUi()->uploadDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->nameLabel()->text(), QStringLiteral("minutes"));
    // This room has no file manager: the dialog says so at once.
    EXPECT_EQ(dialog->uploadState(), DocUploadUI::Failed);

    emit docs.onProcess(40);
    EXPECT_EQ(dialog->progressBar()->value(), 40);
}

}  // namespace
