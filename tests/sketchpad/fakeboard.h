// Stand-ins for the toolkit half of the whiteboard model: a board and a page
// view without widgets, a delegate that makes them, and a request that
// records what would be sent.
#pragma once

#include <string>
#include <vector>

#include "vlabscontainerview.h"
#include "vlabsview.h"
#include "wbmodel/iwhiteboard.h"

namespace wbtest {

using namespace velmora;

// The size is held twice: the base class gets it through SetSize, while the getters answer from w
// and h. The origin stays at (0, 0), and updates counts repaint requests instead of drawing.
class FakeView : public CVLAbsView {
public:
    void SetSize(int width, int height) override {
        CVLAbsView::SetSize(width, height);
        w = width;
        h = height;
    }
    int GetHeight() override { return h; }
    int GetWidth() override { return w; }
    int GetX() override { return 0; }
    int GetY() override { return 0; }
    void Paint() override {}
    void Update() override { ++updates; }
    int w = 0, h = 0, updates = 0;
};

// Scroll positions are stored exactly as given, without a check against hmax or vmax. A clamped
// position seen in a test was therefore computed by the model before it called the setter.
class FakeBoard : public CVLAbsContainerView {
public:
    // The board frees the views that AddPage made. Nothing here takes a view out of owned, so one
    // removed from the board's view list remains a valid pointer until the board itself is
    // destroyed.
    ~FakeBoard() override {
        for (IView* v : owned) delete v;
    }
    void ScrollToRate(int, int) override {}
    void Resize(int, int) override {}
    void SetHScrollPos(int p) override { hpos = p; }
    void SetVScrollPos(int p) override { vpos = p; }
    int GetHScrollPos() override { return hpos; }
    int GetVScrollPos() override { return vpos; }
    int GetHScrollMax() override { return hmax; }
    int GetVScrollMax() override { return vmax; }
    void SetVisible(bool v) override { visible = v; }
    // Works with or without a document. If there is none, or the document returns no page, the
    // view is still sized, added and made current, but has no page set.
    IView* AddPage(int width, int height) override {
        auto* view = new FakeView;
        owned.push_back(view);
        view->SetWhiteBoard(m_owner);
        if (m_doc) {
            IPage* page = m_doc->AddPage(width, height);
            if (page) {
                page->SetWhiteBoard(m_owner);
                view->SetPage(page);
            }
        }
        view->SetSize(width, height);
        AddView(view);
        // The new view was appended last, so its index is the count minus one: every added page
        // becomes the current one.
        SetCurView(GetViewCount() - 1);
        return view;
    }
    int hpos = 0, vpos = 0, hmax = 0, vmax = 0;
    bool visible = false;
    std::vector<IView*> owned;
};

class FakeDelegate : public IWhiteBoardPlatformDelegate {
public:
    IView* CreateView() override { return new FakeView; }
    IContainerView* CreateContainerView() override { return new FakeBoard; }
    IDrawDriver* CreateDrawDriver() override { return nullptr; }
    // Queued ids go out before the counter is used. With an empty queue the ids are 1, 2, 3 and so
    // on, which the expected log lines in the tests rely on.
    int NewId() override { return ids.empty() ? ++next : Pop(); }
    // The path and document are recorded before the result is returned, so a save made to fail
    // through saveResult still shows which name was tried. No file is written.
    bool SaveDocAsTiff(const WBString& path, IDoc* doc) override {
        saved.push_back(path);
        savedDocs.push_back(doc);
        return saveResult;
    }
    bool SaveAsPng(const WBString&, IImage*) override { return false; }
    IImage* CreateImage(int, int) override { return nullptr; }
    // Needs a non-empty queue; NewId checks that first.
    int Pop() {
        int id = ids.front();
        ids.erase(ids.begin());
        return id;
    }
    int next = 0;
    bool saveResult = true;
    std::vector<int> ids;  // given out first, in order
    std::vector<WBString> saved;
    std::vector<IDoc*> savedDocs;
};

// Every request as a line of text.
class RecordingRequest : public INetWorkRequest {
public:
    // The id is read from the view's document, so a board must have its document before it is
    // announced.
    void NewBoard(IContainerView* view) override { Log("NewBoard " + std::to_string(view->GetDoc()->GetId())); }
    // The pointer is kept as well as the text, so tests can look at the points. It is not owned
    // and is usable only while the object lives.
    void AddObject(int b, int p, IDrawObject* o) override {
        Log("AddObject " + std::to_string(b) + " " + std::to_string(p) + " " + std::to_string(o->GetId()));
        objects.push_back(o);
    }
    void SelectBoard(int b) override { Log("SelectBoard " + std::to_string(b)); }
    void UpdateObject(int b, int p, IDrawObject* o) override {
        Log("UpdateObject " + std::to_string(b) + " " + std::to_string(p) + " " + std::to_string(o->GetId()));
        objects.push_back(o);
    }
    void ChangeTool(int b, int p, int z) override { Log(Fmt("ChangeTool", b, p, z)); }
    void MoveIndicator(int b, int x, int y) override { Log(Fmt("MoveIndicator", b, x, y)); }
    void Scroll(int b, int x, int y) override { Log(Fmt("Scroll", b, x, y)); }
    void Rotate(int b, int a) override { Log("Rotate " + std::to_string(b) + " " + std::to_string(a)); }
    void SetBackColor(int b, int c) override { Log("SetBackColor " + std::to_string(b) + " " + std::to_string(c)); }
    void CloseBoard(int b) override { Log("CloseBoard " + std::to_string(b)); }
    void ClearBoards() override { Log("ClearBoards"); }
    void DeleteObject(int b, int p, int o) override { Log(Fmt("DeleteObject", b, p, o)); }

    // Public and static so that a test can build its expected line with the same formatting.
    static std::string Fmt(const char* n, int a, int b, int c) {
        return std::string(n) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    }
    void Log(const std::string& s) { log.push_back(s); }
    std::vector<std::string> log;
    std::vector<IDrawObject*> objects;
};

// Records notifications that reach it.
class RecordingListener : public INotifyMessageListener {
public:
    // The message is recorded before the answer is given, so a listener that stops a message still
    // has it in got.
    bool OnNotifyMessage(const WBNotifyMsg& m) override {
        got.push_back(m);
        return stop;
    }
    std::vector<WBNotifyMsg> got;
    bool stop = false;
};

}  // namespace wbtest
