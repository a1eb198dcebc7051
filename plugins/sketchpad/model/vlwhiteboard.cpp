/*
 * Holds the open boards and links three sides: the application's calls, the local tools and the
 * network. Local edits arrive through PostNotify, pass the dispatcher and come back to
 * OnNotifyMessage, which forwards them to m_request. Changes from other participants enter through
 * handlers such as OnAddObject, which edit the page directly and post nothing, so they are not
 * echoed. m_boards maps ids to open boards, while m_allBoards also keeps closed ones until they
 * are destroyed. Pen, tool and permission values are stored here for boards and pages made later.
 */
#include "vlwhiteboard.h"

#include <algorithm>
#include <cstdio>

#include "platform/filesave.h"
#include "platform/utf16.h"
#include "vldoc.h"

namespace velmora {

namespace {
// MakeBoard gives every document this name and SaveBoard uses it as the file stem, so boards saved
// to one folder rely on ClaimFreeFileName to stay apart.
const char16_t kBoardName[] = u"NewWhiteBoard";

// Counts the characters of the decimal form, sign included: -42 starts at 2 and one division makes
// it 3.
size_t Digits(int64_t v) {
    size_t n = v < 0 ? 2 : 1;
    for (v = v < 0 ? -v : v; v >= 10; v /= 10) ++n;
    return n;
}
}  // namespace

CVLWhiteBoard::~CVLWhiteBoard() {
    m_boards.clear();
    // Boards still alive go with their model root; each one's destructor
    // would tell us, so forget the list first.
    std::vector<IContainerView*> boards;
    // Walking a local vector also means that an erase in ForgetBoard cannot invalidate this loop's
    // iterator.
    boards.swap(m_allBoards);
    for (IContainerView* b : boards) {
        b->Detach();
        delete b;
    }
}

void CVLWhiteBoard::SetLineWidth(int width) {
    m_lineWidth = width;
    // Reaches open boards only; a board that was closed or replaced keeps its old values.
    for (auto& [id, view] : m_boards) view->SetLineWidth(width);
}

void CVLWhiteBoard::SetPenColor(int red, int green, int blue, int alpha) {
    m_color = {red, green, blue, alpha};
    for (auto& [id, view] : m_boards) view->SetPenColor(red, green, blue, alpha);
}

void CVLWhiteBoard::SetFill(bool fill) {
    m_fill = fill;
    for (auto& [id, view] : m_boards) view->SetFill(fill);
}

void CVLWhiteBoard::SetLineStyle(int style) {
    m_lineStyle = style;
    for (auto& [id, view] : m_boards) view->SetLineStyle(style);
}

void CVLWhiteBoard::Init(IWhiteBoardPlatformDelegate* delegate, QWidget* parent, int width, int height) {
    m_delegate = delegate;
    m_parent = parent;
    m_parentWidth = width;
    m_parentHeight = height;
}

void CVLWhiteBoard::SetBackColor(int red, int green, int blue, int alpha) {
    for (auto& [id, view] : m_boards) view->SetBackColor(red, green, blue, alpha);
}

// Needed after each added page, not just once per board: a CVLPage starts with its own pen
// defaults and no current tool.
void CVLWhiteBoard::GiveStoredValues(IContainerView* view) {
    view->SetTool(m_toolType);
    view->SetLineStyle(m_lineStyle);
    view->SetPenColor(m_color.red, m_color.green, m_color.blue, m_color.alpha);
    view->SetLineWidth(m_lineWidth);
    view->SetFill(false);
}

// Sends nothing to m_request; telling the others is left to the caller. An entry already stored
// under the id would be overwritten, so callers make sure that the id is free first.
IContainerView* CVLWhiteBoard::MakeBoard(int id, int permission) {
    if (!m_delegate) return nullptr;
    IContainerView* view = m_delegate->CreateContainerView();
    if (!view) return nullptr;
    auto* doc = new CVLDoc;
    doc->SetWhiteBoard(this);
    doc->SetId(id);
    doc->SetName(kBoardName);
    view->SetDoc(doc);
    view->Attach(this, m_parent, m_parentWidth, m_parentHeight);
    // This list is what the destructor deletes from, so the view is entered before anything can
    // take it out of m_boards.
    m_allBoards.push_back(view);
    view->AddPage(kWBDefaultPageWidth, kWBDefaultPageHeight);
    view->SetPermission(permission);
    view->SetVisible(true);
    m_boards[id] = view;
    GiveStoredValues(view);
    return view;
}

int CVLWhiteBoard::NewBoard() {
    if (!m_delegate) return -1;
    int id = m_delegate->NewId();
    // Asks for another id while the current one is taken, at most 100000 times; if the last one is
    // taken too, the call fails with -1.
    for (int tries = 0; m_boards.count(id) && tries < 100000; ++tries) id = m_delegate->NewId();
    if (m_boards.count(id)) return -1;
    // A board created here gets this level whatever m_permission holds, while OpenBoard passes
    // m_permission.
    IContainerView* view = MakeBoard(id, 65535);
    if (!view) return -1;
    if (m_request) {
        // The board is announced before it is selected, so the selection refers to a board already
        // made known. Without a request object the board is simply local.
        m_request->NewBoard(view);
        m_request->SelectBoard(id);
    }
    m_curBoard = id;
    return id;
}

int CVLWhiteBoard::OpenBoard(int id) {
    m_curBoard = id;
    if (!m_delegate) return -1;
    // A board opened again under an id already open replaces the old one,
    // which is hidden rather than left visible behind it.
    auto it = m_boards.find(id);
    if (it != m_boards.end()) DropBoard(it);
    return MakeBoard(id, m_permission) ? id : -1;
}

void CVLWhiteBoard::DropBoard(std::map<int, IContainerView*>::iterator it) {
    it->second->SetVisible(false);
    m_boards.erase(it);
}

// The local close, which also tells the network; OnCloseBoard is the receiving side and stays
// silent. Returns 1 when the board was open, otherwise 0. The view itself lives on in m_allBoards.
int CVLWhiteBoard::CloseBoard(int id) {
    auto it = m_boards.find(id);
    if (it == m_boards.end()) return 0;
    it->second->SetVisible(false);
    if (m_request) m_request->CloseBoard(id);
    m_boards.erase(it);
    return 1;
}

// Only the map is emptied; the views remain in m_allBoards and are still deleted by the
// destructor.
void CVLWhiteBoard::ClearBoards() { m_boards.clear(); }

bool CVLWhiteBoard::SaveBoard(int id, const WBString* path) {
    IContainerView* view = GetBoard(id);
    if (!view) return false;
    IDoc* doc = view->GetDoc();
    if (!doc) return false;
    // An explicit path goes straight to the export. The save folder and the search for a free name
    // apply only without one.
    if (path) return doc->SaveAsTiff(*path);
    if (m_savePath.empty()) return false;
    std::string wanted;
    if (!platform::Utf16ToUtf8(m_savePath + u"/" + doc->GetName() + u".tiff", wanted)) return false;
    const std::string claimed = platform::ClaimFreeFileName(wanted);
    if (claimed.empty()) {
        std::fprintf(stderr, "[whiteboard] no free name to save the board under\n");
        return false;
    }
    // The claimed name is an empty file of ours until the export fills it.
    struct ClaimGuard {
        const std::string& name;
        bool keep = false;
        // Runs on every way out, so a failed export leaves no empty file behind. The guard refers
        // to claimed, which is declared earlier and therefore outlives it.
        ~ClaimGuard() {
            if (!keep) std::remove(name.c_str());
        }
    } guard{claimed};
    WBString wide;
    // The claimed name is the wanted one with an ASCII suffix: back to UTF-16
    // by replacing the folder-and-stem part we already hold.
    const size_t extra = claimed.size() - wanted.size();
    const WBString stem = m_savePath + u"/" + doc->GetName();
    wide = stem;
    if (extra > 0) {
        // The 5 is the length of ".tiff", so the cut starts where the stem ends. If "a.tiff" were
        // claimed as "a(1).tiff", extra would be 3 and substr(1, 3) would give "(1)".
        const std::string suffix = claimed.substr(wanted.size() - 5, extra);
        for (char c : suffix) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    wide += u".tiff";
    guard.keep = doc->SaveAsTiff(wide);
    return guard.keep;
}

bool CVLWhiteBoard::SaveCurBoard() { return SaveBoard(m_curBoard, nullptr); }

void CVLWhiteBoard::SetPermission(int level) {
    m_permission = level;
    for (auto& [id, view] : m_boards) view->SetPermission(level);
}

void CVLWhiteBoard::SetZoom(int id, int zoom) {
    IContainerView* view = GetBoard(id);
    if (!view) return;
    // Clamped first, so that the view and the other participants get the same value.
    zoom = WBClampZoom(zoom);
    view->SetZoom(zoom);
    if (m_request) m_request->ChangeTool(id, 0, zoom);
}

int CVLWhiteBoard::GetZoom(int id) {
    IContainerView* view = GetBoard(id);
    return view ? view->GetZoom() : -1;
}

void CVLWhiteBoard::SetTool(int type) {
    m_toolType = type;
    for (auto& [id, view] : m_boards) view->SetTool(type);
}

void CVLWhiteBoard::SetCurBoard(int id) {
    m_curBoard = id;
    for (auto& [key, view] : m_boards) {
        view->SetVisible(key == id);
        // Sent only when the id is open. An unknown id hides every board, whereas OnSelectBoard
        // leaves visibility alone in that case.
        if (key == id && m_request) m_request->SelectBoard(id);
    }
}

int CVLWhiteBoard::GetPageCount(int id) {
    IContainerView* view = GetBoard(id);
    if (!view || !view->GetDoc()) return 0;
    return view->GetDoc()->GetPageCount();
}

// Passing this as first lets the model root see each message before the registered listeners; they
// get only what OnNotifyMessage declines.
void CVLWhiteBoard::DispatchNotify() { m_dispatch.Dispatch(this); }

void CVLWhiteBoard::PostNotify(int docId, int type, int64_t p1, int64_t p2) {
    m_dispatch.Post(docId, type, p1, p2);
    // Each post dispatches one message on the caller's stack. Object pointers in p2 are thus
    // normally used while the posting tool is still in its mouse handler.
    DispatchNotify();
}

IContainerView* CVLWhiteBoard::GetBoard(int id) {
    auto it = m_boards.find(id);
    return it == m_boards.end() ? nullptr : it->second;
}

// Searches by pointer, since the view may already have lost its id to a newer board. It only
// compares the pointer and does not delete or call the view.
void CVLWhiteBoard::ForgetBoard(IContainerView* view) {
    for (auto it = m_boards.begin(); it != m_boards.end();) {
        if (it->second == view)
            it = m_boards.erase(it);
        else
            ++it;
    }
    m_allBoards.erase(std::remove(m_allBoards.begin(), m_allBoards.end(), view), m_allBoards.end());
}

size_t CVLWhiteBoard::WireSize(IDrawObject* object) {
    // <Obj ID=".." Type=".." LS=".." LW=".." LC="..">, </Obj>, and per point
    // <Pt Id=".." X=".." Y=".."/> with room for indentation and line ends.
    size_t size = 128;
    std::vector<WBPoint>* points = object->GetPoints();
    if (!points) return size;
    for (size_t i = 0; i < points->size(); ++i)
        size += 40 + Digits(static_cast<int64_t>(i)) + Digits((*points)[i].x) + Digits((*points)[i].y);
    return size;
}

bool CVLWhiteBoard::FitForWire(IDrawObject* object) {
    std::vector<WBPoint>* points = object ? object->GetPoints() : nullptr;
    if (!points || WireSize(object) <= kMaxObjectBytes) return false;
    // Each pass shrinks the list, and two points are always left, so the loop ends even if the
    // limit is not met.
    while (points->size() > 2 && WireSize(object) > kMaxObjectBytes) {
        std::vector<WBPoint> kept;
        kept.reserve(points->size() / 2 + 2);
        for (size_t i = 0; i < points->size(); i += 2) kept.push_back((*points)[i]);
        // With 5 points the step of two already keeps index 4. With 6 it keeps 0, 2 and 4, and
        // index 5 is added here so that the stroke still ends where it was drawn.
        if (kept.back() != points->back() || (points->size() % 2) == 0) kept.push_back(points->back());
        points->swap(kept);
    }
    object->RecalcBounds();
    return true;
}

bool CVLWhiteBoard::OnNotifyMessage(const WBNotifyMsg& msg) {
    // Without a network every message is declined and goes on to the registered listeners.
    if (!m_request) return false;
    switch (msg.type) {
        case WBNotify_ObjectDone:
        case WBNotify_ObjectChanged: {
            IDrawObject* object = WBObjectFromParam(msg.p2);
            if (FitForWire(object)) {
                // Thinning changed the local points as well, so the view is refreshed to show what
                // is sent.
                if (IContainerView* view = GetBoard(msg.docId)) view->UpdateCurView();
            }
            if (msg.type == WBNotify_ObjectDone)
                m_request->AddObject(msg.docId, static_cast<int32_t>(msg.p1), object);
            else
                m_request->UpdateObject(msg.docId, static_cast<int32_t>(msg.p1), object);
            return true;
        }
        case WBNotify_Pointer:
            m_request->MoveIndicator(msg.docId, static_cast<int32_t>(msg.p1), static_cast<int32_t>(msg.p2));
            return true;
        case WBNotify_ScrollRate:
            m_request->Scroll(msg.docId, static_cast<int32_t>(msg.p1), static_cast<int32_t>(msg.p2));
            return true;
        case WBNotify_ObjectErased:
            m_request->DeleteObject(msg.docId, static_cast<int32_t>(msg.p1), static_cast<int32_t>(msg.p2));
            return true;
        // Other types, such as WBNotify_ScrollBy from the drag tool, are left to the registered
        // listeners.
        default:
            return false;
    }
}

void CVLWhiteBoard::OnSelectBoard(int id) {
    m_curBoard = id;
    if (!m_boards.count(id)) return;
    for (auto& [key, view] : m_boards) view->SetVisible(key == id);
}

void CVLWhiteBoard::OnClearBoards() {
    // Hidden first, because once the map is cleared the views can no longer be reached by id.
    for (auto& [id, view] : m_boards) view->SetVisible(false);
    m_boards.clear();
}

void CVLWhiteBoard::OnCloseBoard(int id) {
    auto it = m_boards.find(id);
    if (it != m_boards.end()) DropBoard(it);
}

void CVLWhiteBoard::OnDeleteObject(int id, int pageIndex, int objectId) {
    IContainerView* view = GetBoard(id);
    if (!view || !view->GetDoc()) return;
    IPage* page = view->GetDoc()->GetPage(pageIndex);
    if (!page) return;
    // An id that is not on the page is ignored by CVLPage::RemoveObject.
    page->RemoveObject(objectId);
    view->UpdateCurView();
}

void CVLWhiteBoard::OnOpenBoard(int id, int, const char*) { OpenBoard(id); }

void CVLWhiteBoard::OnToolChanged(int id, int pageIndex, int zoom) {
    IContainerView* view = GetBoard(id);
    // A zoom of 0 discards the whole message, the page change included.
    if (!view || zoom == 0) return;
    view->SetCurView(pageIndex);
    view->SetZoom(WBClampZoom(zoom));
}

void CVLWhiteBoard::OnScroll(int id, int xRate, int yRate) {
    if (IContainerView* view = GetBoard(id)) view->ScrollToRate(xRate, yRate);
}

void CVLWhiteBoard::OnAddObject(int id, int pageIndex, int objectId, int type, int lineStyle, int lineWidth, int rgba,
                                const std::vector<WBPoint>& points) {
    IContainerView* view = GetBoard(id);
    if (!view || !view->GetDoc()) return;
    IPage* page = view->GetDoc()->GetPage(pageIndex);
    if (!page) return;
    IDrawObject* object = page->CreateDrawObject(type);
    if (!object) return;
    page->AddObject(object);
    // CreateDrawObject has filled in a local id and the local pen; the sender's values replace
    // them, so that later updates and deletes find the object by the shared id.
    object->SetId(objectId);
    object->Pen()->SetLineWidth(lineWidth);
    const WBColor c = WBColor::FromPacked(rgba);
    object->Pen()->SetPenColor(c.red, c.green, c.blue, c.alpha);
    object->Pen()->SetLineStyle(lineStyle);
    if (std::vector<WBPoint>* seq = object->GetPoints()) *seq = points;
    // The points were replaced behind the object's back, so its bounds must be recomputed before
    // the view refreshes.
    object->RecalcBounds();
    view->UpdateCurView();
}

void CVLWhiteBoard::OnUpdateObject(int id, int pageIndex, int objectId, int, int lineStyle, int lineWidth, int rgba,
                                   const std::vector<WBPoint>& points) {
    IContainerView* view = GetBoard(id);
    if (!view || !view->GetDoc()) return;
    IPage* page = view->GetDoc()->GetPage(pageIndex);
    if (!page) return;
    // An update for an unknown id is dropped rather than turned into a new object. The type
    // argument is ignored, as an object keeps the class it was created with.
    IDrawObject* object = page->FindObject(objectId);
    if (!object) return;
    object->SetId(objectId);
    object->Pen()->SetLineWidth(lineWidth);
    const WBColor c = WBColor::FromPacked(rgba);
    object->Pen()->SetPenColor(c.red, c.green, c.blue, c.alpha);
    object->Pen()->SetLineStyle(lineStyle);
    if (std::vector<WBPoint>* seq = object->GetPoints()) *seq = points;
    object->RecalcBounds();
    view->UpdateCurView();
}

void CVLWhiteBoard::OnResetDoc(int id) {
    IContainerView* view = GetBoard(id);
    if (!view) return;
    while (view->GetViewCount() > 0) view->RemoveView(0);
    // Index 0 is removed again and again because the rest move down; the loop ends only if
    // RemovePage lowers the count.
    if (IDoc* doc = view->GetDoc())
        while (doc->GetPageCount() > 0) doc->RemovePage(0);
}

void CVLWhiteBoard::OnAddPage(int id, int width, int height, int) {
    IContainerView* view = GetBoard(id);
    if (!view) return;
    // The page limit and the clamped sides bound what a received message can make this side
    // allocate.
    if (view->GetDoc() && view->GetDoc()->GetPageCount() >= kWBMaxPages) return;
    view->AddPage(WBClampPageSide(width), WBClampPageSide(height));
    view->SetVisible(true);
    view->SetPermission(m_permission);
    GiveStoredValues(view);
}

}  // namespace velmora
