// Saving the whiteboard from the meeting window: the folder and file name,
// taken names numbered, the saved message with its folder link, and a
// failed save reported as such (never as saved).
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../support/languagetext.h"
#include "meetinguifixture.h"
#include "sketchpad/iwsketchpad.h"
#include "tools/whiteboardsave.h"

namespace {

using testsupport::text;

// A whiteboard that writes `bytes` bytes to the path and answers `code`.
struct SavingBoard {
    long operator()(const std::u16string& path) {
        paths.push_back(QString::fromStdU16String(path));
        if (bytes > 0) {
            QFile file(paths.back());
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QByteArray(bytes, 'I'));
        }
        return code;
    }
    int bytes = 16;
    long code = 0;
    std::vector<QString> paths;
};

}  // namespace

// Three saves in one second: new1_<stamp>.tiff, then _2 and _3, each a file
// of its own under <data>/WB, made with its parent folders.
TEST(WhiteboardSave, NamesInOneSecondAreNumbered) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("Velmora"));
    const QDateTime now(QDate(2026, 12, 15), QTime(4, 59, 7));
    SavingBoard board;
    auto saver = [&board](const std::u16string& p) { return board(p); };
    const QString expected[] = {QStringLiteral("20261215045907"), QStringLiteral("20261215045907_2"),
                                QStringLiteral("20261215045907_3")};
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        const WhiteboardSave::Result r = WhiteboardSave::save(data, now, saver);
        EXPECT_TRUE(r.saved);
        EXPECT_EQ(r.name, name);
        EXPECT_EQ(r.path, QDir(data).filePath(QStringLiteral("WB/new1_") + name + QStringLiteral(".tiff")));
        EXPECT_EQ(board.paths.back(), r.path);
        EXPECT_EQ(QFileInfo(r.path).size(), 16);
    }
}

// A failed save leaves no file and is not saved: the whiteboard's failure
// code, a save that wrote nothing, no whiteboard at all, a folder that
// cannot be made (a file stands in its place).
TEST(WhiteboardSave, FailuresAreReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime now(QDate(2026, 12, 15), QTime(5, 0, 0));
    struct Case {
        const char* name;
        int bytes;
        long code;
        bool withSaver;
    } cases[] = {{"failure code", 16, -3, true}, {"nothing written", 0, 0, true}, {"no whiteboard", 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavingBoard board;
        board.bytes = c.bytes;
        board.code = c.code;
        WhiteboardSave::BoardSaver saver;
        if (c.withSaver) saver = [&board](const std::u16string& p) { return board(p); };
        const WhiteboardSave::Result r = WhiteboardSave::save(dir.path(), now, saver);
        EXPECT_FALSE(r.saved);
        EXPECT_FALSE(QFileInfo::exists(r.path));
    }
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SavingBoard board;
    const WhiteboardSave::Result r =
        WhiteboardSave::save(blocker.fileName(), now, [&board](const std::u16string& p) { return board(p); });
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(board.paths.empty());
}

// The window's save button: the message names the file after "Whiteboard_"
// with a folder link and keeps the path for it; a failure says so, with no
// link, and keeps the last saved path.
TEST_F(MeetingUiTest, WhiteboardSaveShowsTheResult) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    window->setDataFolder(dir.path());
    SavingBoard board;
    window->setWhiteboardSaver([&board](const std::u16string& p) { return board(p); });
    window->clientSaveWBBtnClicked();
    ASSERT_EQ(board.paths.size(), 1u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/WB/new1_\\d{14}\\.tiff$")).match(board.paths[0]).hasMatch());
    EXPECT_EQ(window->savedWhiteboardPath(), board.paths[0]);
    QLabel* tip = window->whiteboardSavedTip();
    EXPECT_FALSE(tip->isHidden());
    const QString stamp = QFileInfo(board.paths[0]).completeBaseName().mid(5);
    EXPECT_TRUE(tip->text().startsWith(text("VL10362", "电子白板_") + stamp + text("VL10010", ".tiff已保存。打开")));
    EXPECT_TRUE(tip->text().endsWith(text("VL10265", "文件夹") + QStringLiteral("</a>")));

    board.code = -1;
    window->clientSaveWBBtnClicked();
    EXPECT_EQ(tip->text(), text("VL90047", "白板保存失败。"));
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);
    EXPECT_EQ(window->savedWhiteboardPath(), board.paths[0]);
}

namespace {

// The conference whiteboard: board 4 shown; SaveBoard writes a file there.
struct SavingWhiteboard : IWSketchpad {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Init(IUnknown*, IUnknown*, const GRAIN_NOTIFY*, SketchpadMarshal) override { return S_OK; }
    HRESULT Attach(QWidget*, int, const GUID*, uint32_t, uint32_t, uint16_t, const char*) override { return S_OK; }
    HRESULT Reset() override { return S_OK; }
    HRESULT Reserved6(int) override { return S_OK; }
    HRESULT ClearBoards() override { return S_OK; }
    HRESULT Reserved8(int) override { return S_OK; }
    int NewBoard(int) override { return 0; }
    HRESULT SaveBoard(int board, int format, const char16_t* path) override {
        saves.push_back({board, format, QString::fromUtf16(path)});
        QFile file(saves.back().path);
        if (!file.open(QIODevice::WriteOnly)) return E_FAIL;
        file.write("II*\0", 4);
        return S_OK;
    }
    HRESULT CloseBoard(int) override { return S_OK; }
    HRESULT Reserved12() override { return S_OK; }
    HRESULT SetPermission(int) override { return S_OK; }
    HRESULT Reserved14(int) override { return S_OK; }
    HRESULT Reserved15(int) override { return S_OK; }
    HRESULT Reserved16() override { return S_OK; }
    HRESULT Reserved17(int) override { return 1; }
    HRESULT Reserved18(int) override { return S_OK; }
    HRESULT SetSavePath(const char16_t*) override { return S_OK; }
    HRESULT SetTool(int, DWORD) override { return S_OK; }
    DWORD GetTool(int) override { return 0; }
    HRESULT SetLineWidth(int, int) override { return S_OK; }
    int GetLineWidth(int) override { return 0; }
    HRESULT SetLineStyle(int, int) override { return S_OK; }
    int GetLineStyle(int) override { return 0; }
    HRESULT SetColor(int, DWORD) override { return S_OK; }
    DWORD GetColor(int) override { return 0; }
    int SaveBoardFile(int, const char16_t*) override { return 0; }
    HRESULT SetZoom(int, int) override { return S_OK; }
    int GetZoom(int) override { return -1; }
    int GetCurBoard() override { return 4; }
    HRESULT SetCurBoard(int) override { return S_OK; }
    HRESULT SetEventCallback(WBEventCallback) override { return S_OK; }
    int GetState() override { return 5; }
    struct Save {
        int board, format;
        QString path;
    };
    std::vector<Save> saves;
};

struct WhiteboardContainer : MeetingContainer {
    IWSketchpad* GetWhiteBoard() override { return &whiteboard; }
    SavingWhiteboard whiteboard;
};

}  // namespace

// Without a saver of its own the window asks the conference whiteboard to
// save its shown board in TIFF (format 3) at the claimed path.
TEST(WhiteboardSave, TheConferenceWhiteboardSavesTheShownBoard) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WhiteboardContainer container;
    MeetingUI window;
    window.setDataContainer(&container);
    window.setDataFolder(dir.path());
    window.clientSaveWBBtnClicked();
    ASSERT_EQ(container.whiteboard.saves.size(), 1u);
    EXPECT_EQ(container.whiteboard.saves[0].board, 4);
    EXPECT_EQ(container.whiteboard.saves[0].format, 3);
    EXPECT_EQ(window.savedWhiteboardPath(), container.whiteboard.saves[0].path);
    EXPECT_TRUE(window.savedWhiteboardPath().startsWith(QDir(dir.path()).filePath(QStringLiteral("WB/new1_"))));
}
