/*
 * Builds the XML fragments that describe boards, objects and view changes, and offers the helpers
 * for reading such data back. The builders fill TinyXML elements from plain values and print them
 * to text, with objects going through one shared function whether sent alone or inside a board.
 * Paths are read by splitting off one step at a time and then matching its name, attribute and
 * integer value. The functions keep no state between calls.
 */
#include "wbxml.h"

#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace wbxml {

namespace {

// Stream printing leaves out indentation and line breaks, which keeps the messages small.
std::string Print(const TiXmlElement& e) {
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.Str();
}

TiXmlElement ObjNode(const ObjRecord& obj) {
    TiXmlElement e("Obj");
    e.SetAttribute("ID", obj.id);
    e.SetAttribute("Type", obj.wireType);
    e.SetAttribute("LS", obj.lineStyle);
    e.SetAttribute("LW", obj.lineWidth);
    e.SetAttribute("LC", static_cast<int>(obj.colorBgr));
    for (size_t i = 0; i < obj.points.size(); ++i) {
        TiXmlElement pt("Pt");
        // Points are numbered from 0, unlike pages, which BoardElement numbers from 1.
        pt.SetAttribute("Id", static_cast<int>(i));
        pt.SetAttribute("X", obj.points[i].x);
        pt.SetAttribute("Y", obj.points[i].y);
        e.InsertEndChild(pt);
    }
    return e;
}

}  // namespace

std::string ObjElement(const ObjRecord& obj) { return Print(ObjNode(obj)); }

// Only the id, name, zoom, page size and pages come from the record. Rotation, background,
// indicator and scroll position are written with fixed starting values.
std::string BoardElement(const BoardRecord& board) {
    TiXmlElement item("WBItem");
    item.SetAttribute("ID", board.id);
    item.SetAttribute("Name", board.nameUtf8.c_str());
    item.InsertEndChild(TiXmlElement("FileList"));
    TiXmlElement tool("Tool");
    tool.SetAttribute("Sel", 1);
    tool.SetAttribute("Zoom", board.zoom);
    item.InsertEndChild(tool);
    TiXmlElement rotate("Rotate");
    rotate.SetAttribute("Angle", 0);
    item.InsertEndChild(rotate);
    TiXmlElement bk("BkColor");
    // 16777215 is 0xFFFFFF, white in either byte order of the colour.
    bk.SetAttribute("color", 16777215);
    item.InsertEndChild(bk);
    TiXmlElement ind("Indicator");
    ind.SetAttribute("X", 0);
    ind.SetAttribute("Y", 0);
    item.InsertEndChild(ind);
    TiXmlElement doc("Doc");
    doc.SetAttribute("Count", static_cast<int>(board.pages.size()));
    doc.SetAttribute("Width", board.width);
    doc.SetAttribute("Height", board.height);
    doc.SetAttribute("Type", 1);
    for (size_t i = 0; i < board.pages.size(); ++i) {
        TiXmlElement page("Page");
        page.SetAttribute("Id", static_cast<int>(i + 1));
        for (const ObjRecord& obj : board.pages[i]) page.InsertEndChild(ObjNode(obj));
        doc.InsertEndChild(page);
    }
    item.InsertEndChild(doc);
    TiXmlElement scroll("Scroll");
    scroll.SetAttribute("ptX", 0);
    scroll.SetAttribute("ptY", 0);
    scroll.SetAttribute("cxRate", 100);
    scroll.SetAttribute("cyRate", 100);
    item.InsertEndChild(scroll);
    TiXmlElement action("Action");
    action.SetAttribute("Name", "");
    item.InsertEndChild(action);
    return Print(item);
}

std::string SelElement(int boardId) {
    TiXmlElement e("WBSel");
    e.SetAttribute("Sel", boardId);
    return Print(e);
}

std::string ToolElement(int sel, int zoom) {
    TiXmlElement e("Tool");
    e.SetAttribute("Sel", sel);
    e.SetAttribute("Zoom", zoom);
    return Print(e);
}

std::string IndicatorElement(int x, int y) {
    TiXmlElement e("Indicator");
    e.SetAttribute("X", x);
    e.SetAttribute("Y", y);
    return Print(e);
}

std::string ScrollElement(int x, int y) {
    TiXmlElement e("Scroll");
    e.SetAttribute("ptX", x);
    e.SetAttribute("ptY", y);
    e.SetAttribute("cxRate", 100);
    e.SetAttribute("cyRate", 100);
    return Print(e);
}

std::string RotateElement(int angle) {
    TiXmlElement e("Rotate");
    e.SetAttribute("Angle", angle);
    return Print(e);
}

std::string BkColorElement(uint32_t colorBgr) {
    TiXmlElement e("BkColor");
    e.SetAttribute("color", static_cast<int>(colorBgr));
    return Print(e);
}

// Example: 0x11223344 has red 11, green 22, blue 33 and gives 0x00332211. BgrToRgba turns that
// into 0x112233FF, so the original alpha of 44 is lost on a round trip.
uint32_t RgbaToBgr(uint32_t rgba) {
    const uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
    return r | (g << 8) | (b << 16);
}

uint32_t BgrToRgba(uint32_t bgr) {
    const uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return (r << 24) | (g << 16) | (b << 8) | 0xFF;
}

// Example: "WBItem ID=3/Doc" yields name "WBItem", attr "ID", value "3" and returns "Doc". A path
// ending in "/" returns an empty string rather than null, and the next call turns that into an
// empty step.
char* SplitPathStep(char* path, PathStep* step) {
    *step = PathStep{};
    if (!path || !*path) return nullptr;
    // The step is cut off at the "/" first, so the searches for the space and the "=" below cannot
    // run into later steps.
    char* rest = std::strchr(path, '/');
    if (rest) *rest++ = 0;
    step->name = path;
    // The "=" is looked for only after a space, so a step such as "A=B" is taken as a name as a
    // whole.
    char* space = std::strchr(path, ' ');
    if (space) {
        *space++ = 0;
        while (*space == ' ') ++space;
        step->attr = space;
        char* eq = std::strchr(space, '=');
        if (eq) {
            *eq++ = 0;
            while (*eq == ' ') ++eq;
            step->value = eq;
        }
    }
    return rest;
}

bool ParseInt(const char* text, int* out) {
    if (!text || !*text) return false;
    // strtol reports overflow through errno and does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The range test matters where long is wider than int. Text after the digits, even a space, is
    // an error, and `out` is then left unchanged.
    if (errno || end == text || *end || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

bool StepInt(const PathStep& step, const char* name, const char* attr, int* out) {
    if (!step.name || std::strcmp(step.name, name) != 0) return false;
    if (!step.attr || std::strcmp(step.attr, attr) != 0) return false;
    return ParseInt(step.value, out);
}

// Scans in a single loop without recursion, so deep input costs no stack here. It counts open
// elements and does not check that tag names match.
bool NestingWithin(const char* text, size_t size, int maxDepth) {
    if (!text) return true;
    int depth = 0;
    size_t i = 0;
    // Gives 0 past the end, so looking ahead near the end of the text never reads outside it.
    auto at = [&](size_t k) -> char { return k < size ? text[k] : 0; };
    while (i < size && text[i]) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const char c = at(i + 1);
        if (c == '!' || c == '?') {
            // Comment, declaration, CDATA: skip to the closing '>' (a comment
            // to "-->").
            const bool comment = at(i + 2) == '-' && at(i + 3) == '-';
            i += 2;
            while (i < size && text[i]) {
                if (comment ? (text[i] == '>' && i >= 2 && text[i - 1] == '-' && text[i - 2] == '-') : text[i] == '>')
                    break;
                ++i;
            }
            ++i;
            continue;
        }
        if (c == '/') {
            // A stray closing tag cannot take the depth below 0, which would let later elements
            // nest deeper than allowed.
            if (depth > 0) --depth;
            i += 2;
            while (i < size && text[i] && text[i] != '>') ++i;
            ++i;
            continue;
        }
        // A start tag: skip to its end, over quoted values.
        ++i;
        // Inside quotes a ">" does not end the tag, so an attribute value like "a>b" is passed
        // over whole.
        char quote = 0;
        bool selfClosing = false;
        while (i < size && text[i]) {
            const char ch = text[i];
            if (quote) {
                if (ch == quote) quote = 0;
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
            } else if (ch == '>') {
                selfClosing = i > 0 && text[i - 1] == '/';
                break;
            }
            ++i;
        }
        ++i;
        if (!selfClosing && ++depth > maxDepth) return false;
        // A self-closed element counts as one level but leaves the depth as it was. With a limit
        // of 2, "<a><b/><b/></a>" passes, while "<a><b><c/></b></a>" fails at c, where 2 + 1
        // exceeds 2.
        if (selfClosing && depth + 1 > maxDepth) return false;
    }
    return true;
}

}  // namespace wbxml
