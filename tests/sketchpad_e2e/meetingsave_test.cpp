// The meeting window's whiteboard save through the real component: the file it
// claims holds the shown board as TIFF, and a board that does not exist is
// reported and leaves no file.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include "csketchpad.h"
#include "nohost.h"
#include "tools/whiteboardsave.h"

using namespace velmora;

TEST(MeetingWhiteboardSave, TheClaimedFileReadsBackAsTheBoard) {
    NoHost host;
    HRESULT hr = E_FAIL;
    auto* wb = static_cast<CSketchpad*>(CSketchpad::Create(nullptr, &host, &hr));
    ASSERT_EQ(hr, S_OK);
    wb->NonDelegatingAddRef();
    const GRAIN_NOTIFY notify{};
    wb->Init(nullptr, nullptr, &notify, nullptr);
    // No session: the attach fails but leaves the model ready for boards.
    QWidget parent;
    parent.resize(300, 200);
    wb->Attach(&parent, 2, nullptr, 0x12345678, 1, 30, "TCP:127.0.0.1:1");
    const int board = wb->Model().NewBoard();
    ASSERT_GT(board, 0);
    IPage* page = wb->Model().GetBoard(board)->GetDoc()->GetPage(0);
    const uint32_t width = static_cast<uint32_t>(page->GetPageWidth());
    const uint32_t height = static_cast<uint32_t>(page->GetPageHeight());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime now(QDate(2026, 12, 15), QTime(8, 0, 0));
    const auto saveBoard = [wb](int id) {
        return [wb, id](const std::u16string& path) -> long { return wb->SaveBoard(id, 3, path.c_str()); };
    };

    const WhiteboardSave::Result saved = WhiteboardSave::save(dir.path(), now, saveBoard(board));
    ASSERT_TRUE(saved.saved);
    TIFF* tiff = TIFFOpen(QFile::encodeName(saved.path).constData(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t w = 0, h = 0;
    uint16_t spp = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFClose(tiff);
    EXPECT_EQ(std::make_tuple(w, h, spp), std::make_tuple(width, height, uint16_t(3)));

    // Same second, a board that is not there: numbered name, not saved, gone.
    const WhiteboardSave::Result missing = WhiteboardSave::save(dir.path(), now, saveBoard(board + 4242));
    EXPECT_FALSE(missing.saved);
    EXPECT_FALSE(QFileInfo::exists(missing.path));
    EXPECT_TRUE(QFileInfo::exists(saved.path));
    wb->NonDelegatingRelease();
}
