// Boards saved as TIFF and read back with libtiff: tags, pixels blended over
// white, one directory per page, and failed writes reported and cleaned up.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "qtdelegate.h"
#include "vldoc.h"
#include "vlwhiteboard.h"

using namespace velmora;
using wbqttest::QtDelegate;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, named from the process id and the test's name, so tests running
// side by side can't see each other's files. The root is initialised without a host widget, which
// is enough for pages to be made and exported. Members are destroyed in reverse order: the
// document goes before the root it points to, and both go before the delegate.
struct ExportFixture : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("wbexport_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run with the same process id left, so a later check that a
        // file exists speaks about this run alone.
        fs::remove_all(dir);
        fs::create_directories(dir);
        root.Init(&delegate, nullptr, 0, 0);
        doc.SetWhiteBoard(&root);
    }
    void TearDown() override { fs::remove_all(dir); }
    WBString Path(const char* name) { return (dir / name).u16string(); }
    // Coordinates are in page units, not view pixels. The pen and the points are set before the
    // object joins the page.
    IDrawObject* Stroke(IPage* page, int type, WBColor c, int width, std::vector<WBPoint> pts) {
        IDrawObject* o = page->CreateDrawObject(type);
        o->Pen()->SetPenColor(c.red, c.green, c.blue, c.alpha);
        o->Pen()->SetLineWidth(width);
        *o->GetPoints() = std::move(pts);
        page->AddObject(o);
        return o;
    }
    fs::path dir;
    QtDelegate delegate;
    CVLWhiteBoard root;
    CVLDoc doc;
};

// Owns the libtiff handle. A failed open leaves t null, so tests assert on t before they read tags
// or pixels.
struct Tiff {
    explicit Tiff(const fs::path& p) : t(TIFFOpen(p.c_str(), "r")) {}
    ~Tiff() {
        if (t) TIFFClose(t);
    }
    // Reads from whichever directory is current and takes the row as packed 8-bit RGB: x = 100
    // uses bytes 300 to 302. Rows may be asked for in any order because the data is uncompressed;
    // libtiff wants compressed rows read in sequence.
    std::array<uint8_t, 3> Pixel(uint32_t x, uint32_t y) {
        std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(t)));
        TIFFReadScanline(t, row.data(), y, 0);
        return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    }
    TIFF* t;
};

}  // namespace

// The two ends pin the full 16-bit range. The middle entry lies well above the straight-line value
// 128 * 257 = 32896, so a linear table would fail here.
TEST(ExportTables, TransferFunctionKnownEntries) {
    struct {
        int i;
        uint16_t v;
    } cases[] = {{0, 0}, {128, 47909}, {255, 65535}};
    for (auto& c : cases) EXPECT_EQ(wbexport::TransferEntry(c.i), c.v) << c.i;
}

TEST_F(ExportFixture, HighlighterOverWhiteAndTheTags) {
    IPage* page = doc.AddPage(200, 100);
    Stroke(page, WBObject_MarkPath, {255, 0, 0, 255}, 20, {{20, 50}, {180, 50}});
    ASSERT_TRUE(doc.SaveAsTiff(Path("mark.tif")));
    Tiff tiff(dir / "mark.tif");
    ASSERT_NE(tiff.t, nullptr);
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, spp = 0, photo = 0, comp = 0, planar = 0, unit = 0;
    uint32_t rows = 0;
    TIFFGetField(tiff.t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff.t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tiff.t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff.t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tiff.t, TIFFTAG_PHOTOMETRIC, &photo);
    TIFFGetField(tiff.t, TIFFTAG_COMPRESSION, &comp);
    TIFFGetField(tiff.t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tiff.t, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tiff.t, TIFFTAG_ROWSPERSTRIP, &rows);
    EXPECT_EQ(std::make_tuple(w, h, bits, spp, photo, comp, planar, unit, rows),
              std::make_tuple(200u, 100u, uint16_t(8), uint16_t(3), uint16_t(PHOTOMETRIC_RGB),
                              uint16_t(COMPRESSION_NONE), uint16_t(PLANARCONFIG_CONTIG), uint16_t(RESUNIT_NONE), 1u));
    // libtiff hands out one curve per colour sample, as pointers into memory that belongs to the
    // open handle, so they must not be freed or used after the close.
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    ASSERT_EQ(TIFFGetField(tiff.t, TIFFTAG_TRANSFERFUNCTION, &r, &g, &b), 1);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(g[128], 47909);
    EXPECT_EQ(b[255], 65535);
    // The array holds a black and a white value for each component in turn, so index 1 is the
    // white of the first one.
    float* ref = nullptr;
    ASSERT_EQ(TIFFGetField(tiff.t, TIFFTAG_REFERENCEBLACKWHITE, &ref), 1);
    EXPECT_EQ(ref[1], 255.0f);
    // The pen's alpha is 255, yet the marker must come out see-through: green and blue fall from
    // 255 to 195, which is red laid over white at 60/255. The stroke is 20 wide around y = 50, so
    // the next check at y = 10 reads bare paper.
    EXPECT_EQ(tiff.Pixel(100, 50), (std::array<uint8_t, 3>{255, 195, 195}));
    EXPECT_EQ(tiff.Pixel(100, 10), (std::array<uint8_t, 3>{255, 255, 255}));
}

TEST_F(ExportFixture, ThreePagesThreeDirectoriesInOrderAtPageScale) {
    const int sizes[3][2] = {{300, 200}, {64, 48}, {120, 500}};
    for (auto& s : sizes) doc.AddPage(s[0], s[1]);
    // A page whose view is smaller still exports at its own size, and keeps
    // its own driver afterwards.
    IPage* third = doc.GetPage(2);
    // Half the page's 120 by 500. An export that used the view's scale would give a smaller image,
    // or put the line at y = 200 instead of 400.
    third->SetViewSize(60, 250);
    Stroke(third, WBObject_Path, {0, 0, 0, 255}, 4, {{10, 400}, {110, 400}});
    ASSERT_TRUE(doc.SaveAsTiff(Path("three")));  // no extension added
    ASSERT_TRUE(fs::exists(dir / "three"));
    Tiff tiff(dir / "three");
    ASSERT_NE(tiff.t, nullptr);
    EXPECT_EQ(TIFFNumberOfDirectories(tiff.t), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(TIFFSetDirectory(tiff.t, static_cast<uint16_t>(i)));
        uint32_t w = 0, h = 0;
        TIFFGetField(tiff.t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tiff.t, TIFFTAG_IMAGELENGTH, &h);
        EXPECT_EQ(w, static_cast<uint32_t>(sizes[i][0]));
        EXPECT_EQ(h, static_cast<uint32_t>(sizes[i][1]));
        EXPECT_EQ(tiff.Pixel(w / 2, h / 4), (std::array<uint8_t, 3>{255, 255, 255})) << i;
    }
    // The loop left the third directory current, so this reads the third page without selecting it
    // again.
    EXPECT_EQ(tiff.Pixel(60, 400), (std::array<uint8_t, 3>{0, 0, 0}));
    // The page had no driver before the save, so the one used for exporting must not stay attached
    // to it.
    EXPECT_EQ(third->GetDrawDriver(), nullptr);
}

TEST_F(ExportFixture, FailuresReturnFalseAndLeaveNoFile) {
    EXPECT_FALSE(doc.SaveAsTiff(Path("empty.tif")));  // no page
    EXPECT_FALSE(fs::exists(dir / "empty.tif"));
    doc.AddPage(800, 1024);
    EXPECT_FALSE(doc.SaveAsTiff(Path("missing/folder.tif")));
    // A disk that fills up half way: the row writes fail.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write call fails instead, and the exporter can see the error.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A page row takes 800 * 3 = 2400 bytes, so the limit is reached after about 41 of the 1024
    // rows, when the file already exists. Only the soft limit is lowered, which lets it be raised
    // again without privileges.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = doc.SaveAsTiff(Path("full.tif"));
    // The limit and the handler apply to the whole process, so they are put back before any
    // expectation can write output or end the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(fs::exists(dir / "full.tif"));
}

TEST_F(ExportFixture, SaveWithoutAPathNumbersTakenNames) {
    QWidget host;
    root.Init(&delegate, &host, 400, 300);
    root.SetSavePath(dir.u16string());
    const int id = root.NewBoard();
    ASSERT_TRUE(root.SaveBoard(id, nullptr));
    // The same board is saved again while its first file is still there, so the second save has to
    // pick the name with _2 and not overwrite.
    ASSERT_TRUE(root.SaveBoard(id, nullptr));
    EXPECT_TRUE(fs::exists(dir / "NewWhiteBoard.tiff"));
    EXPECT_TRUE(fs::exists(dir / "NewWhiteBoard_2.tiff"));
    // The raw pixels of one 800 by 1024 page alone take 2457600 bytes; header and tags come on
    // top, hence strictly greater.
    EXPECT_GT(fs::file_size(dir / "NewWhiteBoard_2.tiff"), 800u * 1024u * 3u);
    // The board's widget sits inside host, a local that is destroyed before the fixture's root, so
    // the board is closed while its parent still exists.
    root.CloseBoard(id);
}
