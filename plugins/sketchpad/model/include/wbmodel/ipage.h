// A page of a board's document, its tools, and the notification listener.
#pragma once

#include "wbmodel/idrawobject.h"
#include "wbmodel/ipenproperty.h"
#include "wbmodel/wbtypes.h"

namespace velmora {

// Declared only by name, as pointers are all that is needed here; IPage must be known before
// IDrawTool mentions it.
struct IWhiteBoard;
struct IPage;

// A tool takes mouse events just as a page does, and is told its board and page through the
// setters.
struct IDrawTool : public IMouseEvent {
    virtual void SetWhiteBoard(IWhiteBoard* owner) = 0;
    virtual void SetPage(IPage* page) = 0;
    virtual void Activate(bool active) = 0;
    virtual ~IDrawTool() = default;
};

struct INotifyMessageListener {
    // True ends the dispatch of that message.
    virtual bool OnNotifyMessage(const WBNotifyMsg& msg) = 0;

protected:
    // Protected and not virtual, so a listener cannot be deleted through this interface; its
    // lifetime stays with the implementing class.
    ~INotifyMessageListener() = default;
};

struct IPage : public IMouseEvent {
    virtual void SetWhiteBoard(IWhiteBoard* owner) = 0;
    virtual void SetDocId(int id) = 0;
    virtual int GetDocId() = 0;
    virtual void SetIndex(int index) = 0;
    virtual int GetIndex() = 0;
    virtual void DrawAll() = 0;
    virtual void SetDrawDriver(IDrawDriver* driver) = 0;
    virtual IDrawDriver* GetDrawDriver() = 0;
    // Takes a type and not an id; adding an object to the page has its own call, AddObject.
    virtual IDrawObject* CreateDrawObject(int type) = 0;
    virtual IDrawTool* GetTool(int type) = 0;
    virtual void AddObject(IDrawObject* object) = 0;
    virtual void RemoveObject(int id) = 0;
    // Looks up by object id, whereas GetObjectAt takes a position counted against GetObjectCount;
    // the two numbers must not be mixed.
    virtual IDrawObject* FindObject(int id) = 0;
    virtual IDrawObject* GetObjectAt(int index) = 0;
    virtual int GetObjectCount() = 0;
    virtual IDrawObject* HitTest(const WBPoint* point) = 0;
    virtual void SetPermission(int level) = 0;
    virtual int GetPermission() = 0;
    virtual void SetPageSize(int width, int height) = 0;
    // View size is separate from page size because draw drivers scale page coordinates to view
    // pixels.
    virtual void SetViewSize(int width, int height) = 0;
    virtual int GetPageWidth() = 0;
    virtual int GetPageHeight() = 0;
    virtual void SetCurTool(int type) = 0;
    virtual int GetCurTool() = 0;
    virtual ~IPage() = default;

    // The page's pen (given to the objects it creates).
    virtual IPenProperty* Pen() = 0;
};

}  // namespace velmora
