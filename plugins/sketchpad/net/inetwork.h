// The whiteboard model's two sides toward the network: INetWorkRequest (the
// network thread sends local changes) and INetWorkResponse (the model root
// applies received changes). Both are called on the GUI thread. Board ids are
// document ids; page indexes are 0-based; colours are packed RGBA (red in
// the top byte).
#pragma once

#include <vector>

#include "sketchpad/wbpoint.h"

namespace velmora {

class IContainerView;
class IDrawObject;

class INetWorkRequest {
public:
    virtual void NewBoard(IContainerView* view) = 0;
    virtual void AddObject(int boardId, int pageIndex, IDrawObject* object) = 0;
    virtual void SelectBoard(int boardId) = 0;
    virtual void UpdateObject(int boardId, int pageIndex, IDrawObject* object) = 0;
    virtual void ChangeTool(int boardId, int page, int zoom) = 0;
    virtual void MoveIndicator(int boardId, int x, int y) = 0;
    virtual void Scroll(int boardId, int xRate, int yRate) = 0;
    virtual void Rotate(int boardId, int angle) = 0;
    virtual void SetBackColor(int boardId, int colorRgba) = 0;
    virtual void CloseBoard(int boardId) = 0;
    virtual void ClearBoards() = 0;
    virtual void DeleteObject(int boardId, int pageIndex, int objectId) = 0;

protected:
    ~INetWorkRequest() = default;
};

class INetWorkResponse {
public:
    virtual void OnSelectBoard(int boardId) = 0;
    virtual void OnClearBoards() = 0;
    virtual void OnCloseBoard(int boardId) = 0;
    virtual void OnDeleteObject(int boardId, int pageIndex, int objectId) = 0;
    // `name` is UTF-8 (not used by the model).
    virtual void OnOpenBoard(int boardId, int flag, const char* name) = 0;
    virtual void OnToolChanged(int boardId, int pageIndex, int zoom) = 0;
    virtual void OnRotate(int boardId, int angle) = 0;
    virtual void OnBackColor(int boardId, int r, int g, int b) = 0;
    virtual void OnScroll(int boardId, int xRate, int yRate) = 0;
    virtual void OnIndicator(int boardId, int x, int y) = 0;
    // `type` is a WBObjectType (0 Path, 3 MarkPath).
    virtual void OnAddObject(int boardId, int pageIndex, int objectId, int type, int lineStyle, int lineWidth,
                             int colorRgba, const std::vector<WBPoint>& points) = 0;
    virtual void OnUpdateObject(int boardId, int pageIndex, int objectId, int type, int lineStyle, int lineWidth,
                                int colorRgba, const std::vector<WBPoint>& points) = 0;
    virtual void OnResetDoc(int boardId) = 0;
    virtual void OnAddPage(int boardId, int width, int height, int type) = 0;

protected:
    ~INetWorkResponse() = default;
};

}  // namespace velmora
