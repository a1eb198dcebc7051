// The whiteboard document's XML vocabulary as the network side writes and
// reads it: element builders over plain records, the path splitter, the
// nesting guard put before the XML parser, and the colour conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wbmodel/wbtypes.h"

namespace wbxml {

// Deepest element nesting a received text may have; deeper texts are not
// parsed (the parser recurses once per level).
constexpr int kMaxNesting = 16;

// One draw object as it travels: `wireType` 3 freehand path, 4 marker path;
// `colorBgr` 0x00BBGGRR.
struct ObjRecord {
    int id = 0;
    int wireType = 3;
    int lineStyle = 0;
    int lineWidth = 1;
    uint32_t colorBgr = 0;
    std::vector<velmora::WBPoint> points;
};

// One board as NewBoard announces it; pages in order, the first page's size.
struct BoardRecord {
    int id = 0;
    std::string nameUtf8;  // empty when the name's UTF-8 form with its NUL needs 260 bytes or more
    int zoom = 100;
    int width = 0;
    int height = 0;
    std::vector<std::vector<ObjRecord>> pages;
};

// Compact element texts ("<Obj ID=\"1\" ... />").
std::string ObjElement(const ObjRecord& obj);
std::string BoardElement(const BoardRecord& board);
std::string SelElement(int boardId);
std::string ToolElement(int sel, int zoom);
std::string IndicatorElement(int x, int y);
std::string ScrollElement(int x, int y);
std::string RotateElement(int angle);
std::string BkColorElement(uint32_t colorBgr);

// Packed RGBA (red in the top byte) to 0x00BBGGRR, alpha dropped; and back
// with alpha 255.
uint32_t RgbaToBgr(uint32_t rgba);
uint32_t BgrToRgba(uint32_t bgr);

// One step of a path: "Name", or "Name Attr=Value". Pointers into the
// caller's buffer; null when absent.
struct PathStep {
    const char* name = nullptr;
    const char* attr = nullptr;
    const char* value = nullptr;
};

// Splits the first step of `path` (written in place: terminators replace the
// "/", the space after the name and the "="): fills `step` and returns the
// rest of the path after the "/", or null when this was the last step. A
// null or empty path gives an empty step and null.
char* SplitPathStep(char* path, PathStep* step);

// The integer value of a step "Name Attr=Value" whose name and attribute are
// as given; false otherwise (also for a value that is not a whole int32).
bool StepInt(const PathStep& step, const char* name, const char* attr, int* out);

// Whether elements in `text` (first `size` bytes, a NUL ends it earlier)
// nest at most `maxDepth` deep. Quoted attribute values, comments and
// declarations are skipped.
bool NestingWithin(const char* text, size_t size, int maxDepth = kMaxNesting);

// A whole decimal int32 (optional sign); false for anything else.
bool ParseInt(const char* text, int* out);

}  // namespace wbxml
