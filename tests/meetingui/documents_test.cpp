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
#include "kvdocstore/ifilemanager.h"
#include "meetinguifixture.h"
#include "panels/qml/doccelldata.h"
#include "panels/qml/docimpl.h"
#include "panels/qml/doclistdelegate.h"
#include "panels/qml/docuploadui.h"
#include "panels/qml/meetingdocsui.h"
#include "tools/moremenu.h"
#include "widgets/messageboxmanage.h"

namespace {

// A file manager that takes every upload as task 7 (or refuses it).
class Uploads : public IFileManager {
public:
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(IUnknown*, ReelplayMarshal, DWORD, DWORD) override { return S_OK; }
    HRESULT Login(WORD, const char*, const char*, DWORD, DWORD, const char*, const char16_t*, const char*, const char*,
                  IFileListNotify*) override {
        return S_OK;
    }
    HRESULT Logout() override { return S_OK; }
    HRESULT AddDir(const GUID*, const GUID*, const char16_t*) override { return S_OK; }
    HRESULT DelDir(const GUID*) override { return S_OK; }
    HRESULT DelFile(const GUID*) override { return S_OK; }
    HRESULT RenameFile(const GUID*, const char16_t*) override { return S_OK; }
    HRESULT MoveFile(const GUID*, const GUID*) override { return S_OK; }
    DWORD SendFile(const GUID*, const char16_t*, const char16_t*, const GRAIN_NOTIFY*) override { return 0; }
    DWORD SaveFile(const WFILELISTITEM*, const char16_t*, const char16_t*, const GRAIN_NOTIFY*) override {
        return takes ? 7 : 0;
    }
    HRESULT GetFileServerInfo(DWORD, DWORD*, WORD*, char*, DWORD) override { return E_FAIL; }
    DWORD RecvFile(const GUID*, DWORD, DWORD, const char*, const char16_t*, const char16_t*, DWORD,
                   const GRAIN_NOTIFY*) override {
        return 0;
    }
    int GetFileCount(DWORD) override { return 0; }
    HRESULT GetFileInfo(DWORD, DWORD, TransferFileInfo*) override { return E_FAIL; }
    HRESULT SetFocus(DWORD, int, DWORD, DWORD) override { return E_FAIL; }
    HRESULT CloseTask(DWORD) override { return S_OK; }
    HRESULT GetProgress(DWORD, DWORD*, DWORD*) override { return E_FAIL; }
    HRESULT GetTransferName(DWORD, char16_t*, DWORD) override { return E_FAIL; }
    DWORD GetStatus(DWORD) override { return 0; }
    int IsSaveFileEnabled() override { return 1; }
    HRESULT GetFileList() override { return S_OK; }
    bool takes = false;
};

// The room's file list and its file manager.
class DocsRoom : public ContainerStub {
public:
    std::list<WFILELISTITEM>* GetRoomFileList() override { return &files; }
    IFileManager* GetFileManager() override { return &uploads; }
    std::list<WFILELISTITEM> files;
    Uploads uploads;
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
    // The file manager refused the task: the dialog says so at once.
    EXPECT_EQ(dialog->uploadState(), DocUploadUI::Failed);
    emit docs.onFinish();  // nothing of this upload to list
    QCoreApplication::sendPostedEvents(docsUi()->delegate(), QEvent::MetaCall);
    EXPECT_EQ(rows(), 0);

    // Taken: progress shows, and once it is saved the sender's own list has
    // it (the server tells only the others).
    room.uploads.takes = true;
    docsUi()->showBeside(window.get());
    docsUi()->uploadButton()->click();
    EXPECT_EQ(dialog->uploadState(), DocUploadUI::Uploading);
    // The progress box goes with the documents window and comes back with it
    // while the upload runs.
    EXPECT_TRUE(dialog->isVisible());
    docsUi()->close();
    EXPECT_FALSE(dialog->isVisible()) << "the progress box stays after Documents closed";
    EXPECT_EQ(dialog->uploadState(), DocUploadUI::Uploading);
    docsUi()->showBeside(window.get());
    EXPECT_TRUE(dialog->isVisible());
    emit docs.onProcess(40);
    EXPECT_EQ(dialog->progressBar()->value(), 40);
    emit docs.onFinish();
    QCoreApplication::sendPostedEvents(docsUi()->delegate(), QEvent::MetaCall);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(static_cast<DocCellData*>(docsUi()->delegate()->rawDataList().first())->title,
              QStringLiteral("minutes.txt"));
    emit docs.onFinish();  // once per upload
    QCoreApplication::sendPostedEvents(docsUi()->delegate(), QEvent::MetaCall);
    EXPECT_EQ(rows(), 1);
}

}  // namespace
