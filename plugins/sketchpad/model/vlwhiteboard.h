// The whiteboard model root: the open boards, the current board, the pen,
// tool and permission values that every board inherits, the save folder. Local
// notifications leave through INetWorkRequest; received changes enter through
// INetWorkResponse.
//
// Thread: the GUI thread (posting a notification locks the queue only).
#pragma once

#include <map>
#include <vector>

#include "vlnotifymsgdispatch.h"
#include "wbmodel/iwhiteboard.h"

namespace velmora {

class CVLWhiteBoard : public IWhiteBoard, public INotifyMessageListener, public INetWorkResponse {
public:
    // Largest size, in bytes, of a stroke's element on the wire; longer strokes
    // are thinned out before they are sent (and kept thinned here, so that every
    // participant holds the same points).
    static constexpr size_t kMaxObjectBytes = 60000;

    CVLWhiteBoard() = default;
    ~CVLWhiteBoard();
    CVLWhiteBoard(const CVLWhiteBoard&) = delete;
    CVLWhiteBoard& operator=(const CVLWhiteBoard&) = delete;

    // IPenProperty: store and pass to every open board.
    void SetLineWidth(int width) override;
    void SetPenColor(int red, int green, int blue, int alpha) override;
    void SetFill(bool fill) override;
    void SetLineStyle(int style) override;
    int GetLineWidth() override { return m_lineWidth; }
    int GetPenColor() override { return m_color.Packed(); }
    bool GetFill() override { return m_fill; }
    int GetLineStyle() override { return m_lineStyle; }

    void Init(IWhiteBoardPlatformDelegate* delegate, QWidget* parent, int width, int height) override;
    void SetNetWorkRequest(INetWorkRequest* request) override { m_request = request; }
    IWhiteBoardPlatformDelegate* GetPlatformDelegate() override { return m_delegate; }
    void SetBackColor(int red, int green, int blue, int alpha) override;
    void SetSavePath(const WBString& folder) override { m_savePath = folder; }
    int NewBoard() override;
    int OpenBoard(int id) override;
    int CloseBoard(int id) override;
    void ClearBoards() override;
    bool SaveBoard(int id, const WBString* path) override;
    void SetPermission(int level) override;
    void SetZoom(int id, int zoom) override;
    int GetZoom(int id) override;
    void SetTool(int type) override;
    int GetTool() override { return m_toolType; }
    bool SaveCurBoard() override;
    void SetCurBoard(int id) override;
    int GetCurBoard() override { return m_curBoard; }
    int GetPageCount(int id) override;
    int GetBoardCount() override { return static_cast<int>(m_boards.size()); }
    void DispatchNotify() override;
    void AddNotifyListener(INotifyMessageListener* listener) override { m_dispatch.AddListener(listener); }
    void RemoveNotifyListener(INotifyMessageListener* listener) override { m_dispatch.RemoveListener(listener); }
    void PostNotify(int docId, int type, int64_t p1, int64_t p2) override;
    void SetIdPrefix(uint16_t prefix) override { m_idPrefix = prefix; }
    uint16_t GetIdPrefix() override { return m_idPrefix; }
    IContainerView* GetBoard(int id) override;
    void ForgetBoard(IContainerView* view) override;

    bool OnNotifyMessage(const WBNotifyMsg& msg) override;

    void OnSelectBoard(int id) override;
    void OnClearBoards() override;
    void OnCloseBoard(int id) override;
    void OnDeleteObject(int id, int pageIndex, int objectId) override;
    void OnOpenBoard(int id, int flag, const char* name) override;
    void OnToolChanged(int id, int pageIndex, int zoom) override;
    void OnRotate(int, int) override {}
    void OnBackColor(int, int, int, int) override {}
    void OnScroll(int id, int xRate, int yRate) override;
    void OnIndicator(int, int, int) override {}
    void OnAddObject(int id, int pageIndex, int objectId, int type, int lineStyle, int lineWidth, int rgba,
                     const std::vector<WBPoint>& points) override;
    void OnUpdateObject(int id, int pageIndex, int objectId, int type, int lineStyle, int lineWidth, int rgba,
                        const std::vector<WBPoint>& points) override;
    void OnResetDoc(int id) override;
    void OnAddPage(int id, int width, int height, int type) override;

    const WBString& GetSavePath() const { return m_savePath; }
    int GetPermission() const { return m_permission; }

    // Bytes the object's element takes on the wire, counted generously.
    static size_t WireSize(IDrawObject* object);
    // Thins the object's points (every other one, the last kept) until its
    // element fits in kMaxObjectBytes; false when it already fitted.
    static bool FitForWire(IDrawObject* object);

private:
    // Builds a board with the id and the stored values; null without a
    // delegate.
    IContainerView* MakeBoard(int id, int permission);
    void GiveStoredValues(IContainerView* view);
    // Hides the board and takes it out of the map (it stays alive, hidden,
    // until this model root or its widget goes).
    void DropBoard(std::map<int, IContainerView*>::iterator it);

    WBString m_savePath;
    std::map<int, IContainerView*> m_boards;
    int m_curBoard = -1;
    QWidget* m_parent = nullptr;
    int m_parentWidth = 0;
    int m_parentHeight = 0;
    IWhiteBoardPlatformDelegate* m_delegate = nullptr;
    CVLNotifyMsgDispatch m_dispatch;
    INetWorkRequest* m_request = nullptr;
    int m_lineWidth = 2;
    WBColor m_color{0, 0, 0, 255};
    int m_lineStyle = 0;
    bool m_fill = false;
    int m_toolType = WBTool_Pen;
    int m_permission = 0;
    uint16_t m_idPrefix = 0;
    // Every board made and not yet destroyed, open or dropped.
    std::vector<IContainerView*> m_allBoards;
};

}  // namespace velmora
