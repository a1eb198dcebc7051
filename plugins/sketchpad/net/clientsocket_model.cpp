// The model-facing sends of the network thread: the model's boards and
// objects described as the records the network side sends.
#include <QString>

#include "clientsocket.h"
#include "wbmodel/idoc.h"
#include "wbmodel/idrawobject.h"
#include "wbmodel/ipage.h"
#include "wbmodel/iview.h"

namespace {

// A board name's UTF-8 form with its NUL must stay below this.
constexpr int kMaxNameBytes = 260;

}  // namespace

// An object without a pen keeps the record's defaults: style 0, width 1, colour 0. A null point
// list likewise leaves `points` empty.
wbxml::ObjRecord ClientSocket::DescribeObject(velmora::IDrawObject* object) {
    wbxml::ObjRecord r;
    r.id = object->GetId();
    // Marker paths travel as 4; an object of whatever other type goes out as 3.
    r.wireType = object->GetType() == velmora::WBObject_MarkPath ? 4 : 3;
    if (velmora::IPenProperty* pen = object->Pen()) {
        r.lineStyle = pen->GetLineStyle();
        r.lineWidth = pen->GetLineWidth();
        r.colorBgr = wbxml::RgbaToBgr(static_cast<uint32_t>(pen->GetPenColor()));
    }
    if (const std::vector<velmora::WBPoint>* points = object->GetPoints()) r.points = *points;
    return r;
}

// The checks come before the first write, so on false `out` is unchanged. An empty name counts as
// failure, and NewBoard then sends nothing.
bool ClientSocket::DescribeBoard(velmora::IContainerView* view, wbxml::BoardRecord* out) {
    velmora::IDoc* doc = view ? view->GetDoc() : nullptr;
    if (!doc) return false;
    const velmora::WBString name = doc->GetName();
    if (name.empty()) return false;
    const QByteArray utf8 = QString::fromStdU16String(name).toUtf8();
    out->id = doc->GetId();
    // A name is sent whole or not at all: 258 bytes pass (258 + 1 < 260), 259 give an empty
    // string. The board is still announced in that case.
    out->nameUtf8 = utf8.size() + 1 < kMaxNameBytes ? utf8.toStdString() : std::string();
    out->zoom = view->GetZoom();
    out->width = doc->GetPageWidth(0);
    out->height = doc->GetPageHeight(0);
    out->pages.clear();
    const int count = doc->GetPageCount();
    for (int i = 0; i < count; ++i) {
        std::vector<wbxml::ObjRecord> objects;
        if (velmora::IPage* page = doc->GetPage(i)) {
            const int n = page->GetObjectCount();
            for (int j = 0; j < n; ++j)
                if (velmora::IDrawObject* obj = page->GetObjectAt(j)) objects.push_back(DescribeObject(obj));
        }
        // Pushed even when GetPage gave null. BoardElement numbers pages by their position in this
        // list, so skipping one would shift the numbers of all later pages.
        out->pages.push_back(std::move(objects));
    }
    return true;
}

void ClientSocket::NewBoard(velmora::IContainerView* view) {
    wbxml::BoardRecord board;
    if (DescribeBoard(view, &board)) SendNewBoard(board);
}

void ClientSocket::AddObject(int boardId, int pageIndex, velmora::IDrawObject* object) {
    if (object) SendAddObject(boardId, pageIndex, DescribeObject(object));
}

void ClientSocket::UpdateObject(int boardId, int pageIndex, velmora::IDrawObject* object) {
    if (object) SendUpdateObject(boardId, pageIndex, DescribeObject(object));
}
