// The whiteboard model root as its component drives it, the component's
// services to the model, and the two sides of the network boundary.
#pragma once

#include <cstdint>
#include <vector>

#include "wbmodel/idrawdriver.h"
#include "wbmodel/iview.h"
#include "wbmodel/wbtypes.h"

class QWidget;

namespace velmora {

// Toolkit objects, ids and files, supplied by the component.
struct IWhiteBoardPlatformDelegate {
    virtual IView* CreateView() = 0;
    virtual IContainerView* CreateContainerView() = 0;
    virtual IDrawDriver* CreateDrawDriver() = 0;
    virtual int NewId() = 0;
    virtual bool SaveDocAsTiff(const WBString& path, IDoc* doc) = 0;
    virtual bool SaveAsPng(const WBString& path, IImage* image) = 0;
    virtual IImage* CreateImage(int width, int height) = 0;

protected:
    ~IWhiteBoardPlatformDelegate() = default;
};

// Local changes going out to the other participants. Page indexes are
// 0-based; ids are carried as int32.
struct INetWorkRequest {
    virtual void NewBoard(IContainerView* view) = 0;
    virtual void AddObject(int boardId, int pageIndex, IDrawObject* object) = 0;
    virtual void SelectBoard(int boardId) = 0;
    virtual void UpdateObject(int boardId, int pageIndex, IDrawObject* object) = 0;
    virtual void ChangeTool(int boardId, int page, int zoom) = 0;
    virtual void MoveIndicator(int boardId, int x, int y) = 0;
    virtual void Scroll(int boardId, int xRate, int yRate) = 0;
    virtual void Rotate(int boardId, int angle) = 0;
    virtual void SetBackColor(int boardId, int rgba) = 0;
    virtual void CloseBoard(int boardId) = 0;
    virtual void ClearBoards() = 0;
    virtual void DeleteObject(int boardId, int pageIndex, int objectId) = 0;

protected:
    ~INetWorkRequest() = default;
};

// Changes received from the other participants (GUI thread). Page indexes
// are 0-based.
struct INetWorkResponse {
    virtual void OnSelectBoard(int id) = 0;
    virtual void OnClearBoards() = 0;
    virtual void OnCloseBoard(int id) = 0;
    virtual void OnDeleteObject(int id, int pageIndex, int objectId) = 0;
    virtual void OnOpenBoard(int id, int flag, const char* name) = 0;
    virtual void OnToolChanged(int id, int pageIndex, int zoom) = 0;
    virtual void OnRotate(int id, int angle) = 0;
    virtual void OnBackColor(int id, int red, int green, int blue) = 0;
    virtual void OnScroll(int id, int xRate, int yRate) = 0;
    virtual void OnIndicator(int id, int x, int y) = 0;
    virtual void OnAddObject(int id, int pageIndex, int objectId, int type, int lineStyle, int lineWidth, int rgba,
                             const std::vector<WBPoint>& points) = 0;
    virtual void OnUpdateObject(int id, int pageIndex, int objectId, int type, int lineStyle, int lineWidth, int rgba,
                                const std::vector<WBPoint>& points) = 0;
    virtual void OnResetDoc(int id) = 0;
    virtual void OnAddPage(int id, int width, int height, int type) = 0;

protected:
    ~INetWorkResponse() = default;
};

struct IWhiteBoard : public IPenProperty {
    virtual void Init(IWhiteBoardPlatformDelegate* delegate, QWidget* parent, int width, int height) = 0;
    virtual void SetNetWorkRequest(INetWorkRequest* request) = 0;
    virtual IWhiteBoardPlatformDelegate* GetPlatformDelegate() = 0;
    virtual void SetBackColor(int red, int green, int blue, int alpha) = 0;
    virtual void SetSavePath(const WBString& folder) = 0;
    virtual int NewBoard() = 0;
    virtual int OpenBoard(int id) = 0;
    virtual int CloseBoard(int id) = 0;
    virtual void ClearBoards() = 0;
    // Null path: the save folder, the board's name and ".tiff", under a name
    // that no file has yet.
    virtual bool SaveBoard(int id, const WBString* path) = 0;
    virtual void SetPermission(int level) = 0;
    virtual void SetZoom(int id, int zoom) = 0;
    virtual int GetZoom(int id) = 0;
    virtual void SetTool(int type) = 0;
    virtual int GetTool() = 0;
    virtual bool SaveCurBoard() = 0;
    virtual void SetCurBoard(int id) = 0;
    virtual int GetCurBoard() = 0;
    virtual int GetPageCount(int id) = 0;
    virtual int GetBoardCount() = 0;
    virtual void DispatchNotify() = 0;
    virtual void AddNotifyListener(INotifyMessageListener* listener) = 0;
    virtual void RemoveNotifyListener(INotifyMessageListener* listener) = 0;
    virtual void PostNotify(int docId, int type, int64_t p1, int64_t p2) = 0;

    // The upper half of every id this participant makes (its user id's low
    // 16 bits), so that ids of different participants never meet.
    virtual void SetIdPrefix(uint16_t prefix) = 0;
    virtual uint16_t GetIdPrefix() = 0;
    // The board with that id, or null.
    virtual IContainerView* GetBoard(int id) = 0;
    // Told by a board that is being destroyed (its widget went with the host).
    virtual void ForgetBoard(IContainerView* view) = 0;

protected:
    ~IWhiteBoard() = default;
};

// The draw object a notification of type 2 or 3 carries in p2 (full width).
inline int64_t WBObjectParam(IDrawObject* object) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(object)); }
inline IDrawObject* WBObjectFromParam(int64_t p2) { return reinterpret_cast<IDrawObject*>(static_cast<intptr_t>(p2)); }

}  // namespace velmora
