// "ScreenPaint": drawing over a screenshot of the shared screen with the
// whiteboard's page, objects and tools; nothing is sent to the others.
//
// Thread: the GUI thread.
#pragma once

#include <memory>

#include "sdk/frameunknown.h"
#include "sketchpad/iwsketchpad.h"
#include "vlwhiteboard.h"

class ScreenshotView;
namespace velmora {
class CVLDoc;
}

// Callers drive it through IScreenPaint, while m_root receives the same object as its platform
// delegate.
class ScreenPaintImp : public IScreenPaint,
                       public FRAMEWORKSDK::CFrameUnknown,
                       public velmora::IWhiteBoardPlatformDelegate {
public:
    ScreenPaintImp(IUnknown* outer, IUnknown* host);
    // Defined in the .cpp because unique_ptr needs the complete CVLDoc and ScreenshotView types to
    // delete them.
    ~ScreenPaintImp() override;

    // Class-table create function: S_OK with a host object, else E_FAIL and no
    // object.
    static FRAMEWORKSDK::INonDelegatingUnknown* Create(IUnknown* outer, IUnknown* host, HRESULT* hr);

    FRAME_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT Start(void* value) override;
    HRESULT Stop() override;
    HRESULT Show(int show, int screenIndex) override;
    HRESULT SetLanguage(int language) override;
    int GetEnable() override { return m_enabled; }
    HRESULT SetEnable(int enable) override;
    HRESULT SetTool(DWORD toolCode) override;
    DWORD GetTool() override { return m_tool; }
    HRESULT SetLineWidth(int width) override;
    // Undoes the doubling in SetLineWidth: 3 is stored as 6 and read back as 3.
    int GetLineWidth() override { return m_lineWidth / 2; }
    HRESULT SetLineStyle(int style) override;
    int GetLineStyle() override { return m_lineStyle; }
    HRESULT SetColor(DWORD bgr) override;
    DWORD GetColor() override { return m_color; }

    velmora::IView* CreateView() override;
    velmora::IContainerView* CreateContainerView() override;
    velmora::IDrawDriver* CreateDrawDriver() override;
    int NewId() override;
    // Saving is not offered here; both save calls report failure.
    bool SaveDocAsTiff(const velmora::WBString&, velmora::IDoc*) override { return false; }
    bool SaveAsPng(const velmora::WBString&, velmora::IImage*) override { return false; }
    velmora::IImage* CreateImage(int width, int height) override;

    // For tests.
    velmora::CVLDoc* GetDocument() const { return m_doc.get(); }
    // Null before Start and after Stop, which delete and rebuild the view.
    ScreenshotView* GetView() const { return m_view.get(); }

private:
    DWORD m_color = 0;
    int m_lineStyle = 0;
    // The code as callers pass it, not the tool type WBToolFromCode makes of it.
    DWORD m_tool = 7;
    // Twice the width callers see, so this default reads back as 1.
    int m_lineWidth = 2;
    int m_enabled = 1;
    int m_language = 0;
    void* m_started = nullptr;
    // Declared before the document and view, which are given its address: members are destroyed in
    // reverse order, so it outlives both.
    velmora::CVLWhiteBoard m_root;
    std::unique_ptr<velmora::CVLDoc> m_doc;
    std::unique_ptr<ScreenshotView> m_view;
    // The last id given out; 0 before the first.
    int m_idCounter = 0;
};
