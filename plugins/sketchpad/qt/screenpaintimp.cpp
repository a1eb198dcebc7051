/*
 * Runs a one-page whiteboard of its own under a full-screen view. Start builds the document and
 * view, Show puts the view on a screen, and Stop destroys both. Tool, colour, line width and line
 * style are stored in members before the document is touched, so they can be set before Start,
 * which applies them, and they survive Stop. The object also acts as m_root's platform delegate,
 * creating views, images, drivers and ids.
 */
#include "screenpaintimp.h"

#include "qtwbcontainerview.h"
#include "qtwbdrawdriver.h"
#include "qtwbimage.h"
#include "screenshotview.h"
#include "vldoc.h"
#include "wbmodel/wbcodes.h"

using namespace velmora;

ScreenPaintImp::ScreenPaintImp(IUnknown* outer, IUnknown* host) : CFrameUnknown(u"ScreenPaint", outer, host) {
    if (host) m_root.Init(this, nullptr, 1920, 1080);
}

// The view goes first because it shows a page that belongs to the document.
ScreenPaintImp::~ScreenPaintImp() {
    m_view.reset();
    m_doc.reset();
}

FRAMEWORKSDK::INonDelegatingUnknown* ScreenPaintImp::Create(IUnknown* outer, IUnknown* host, HRESULT* hr) {
    if (!host) {
        if (hr) *hr = E_FAIL;
        return nullptr;
    }
    if (hr) *hr = S_OK;
    return new ScreenPaintImp(outer, host);
}

HRESULT ScreenPaintImp::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IScreenPaint) return GetInterface(static_cast<IScreenPaint*>(this), out);
    return CFrameUnknown::NonDelegatingQueryInterface(iid, out);
}

// A second Start without Stop keeps the document and its drawings and only applies the settings
// again.
HRESULT ScreenPaintImp::Start(void* value) {
    m_started = value;
    if (!m_doc) {
        m_doc = std::make_unique<CVLDoc>();
        m_doc->SetWhiteBoard(&m_root);
        m_doc->SetId(NewId());
        m_view = std::make_unique<ScreenshotView>();
        m_view->SetWhiteBoard(&m_root);
        m_view->setStyleSheet(QStringLiteral("background-color:rgb(255,255,255)"));
        IPage* page = m_doc->AddPage(1920, 1080);
        m_doc->SetPermission(65535);
        page->SetWhiteBoard(&m_root);
        m_view->SetPage(page);
        m_view->SetSize(1920, 1080);
    }
    SetTool(m_tool);
    SetColor(m_color);
    // m_lineWidth is already doubled, so it goes straight to the document; SetLineWidth would
    // double it again.
    m_doc->SetLineWidth(m_lineWidth);
    m_doc->SetFill(false);
    SetLineStyle(m_lineStyle);
    return S_OK;
}

HRESULT ScreenPaintImp::Stop() {
    m_started = nullptr;
    m_view.reset();
    m_doc.reset();
    return S_OK;
}

HRESULT ScreenPaintImp::Show(int show, int screenIndex) {
    if (!m_view) return E_FAIL;
    m_view->showScreen(show, screenIndex);
    return S_OK;
}

HRESULT ScreenPaintImp::SetLanguage(int language) {
    // Only the low 16 bits are kept: 0x10409 becomes 0x0409.
    m_language = language & 0xFFFF;
    return S_OK;
}

HRESULT ScreenPaintImp::SetEnable(int enable) {
    m_enabled = enable;
    if (m_doc) m_doc->SetPermission(enable ? 65535 : 0);
    return S_OK;
}

// E_FAIL means there is no document yet; the code is stored all the same and takes effect at
// Start. The setters for width, style and colour work the same way.
HRESULT ScreenPaintImp::SetTool(DWORD toolCode) {
    m_tool = toolCode;
    const int type = WBToolFromCode(toolCode);
    if (m_view) m_view->setToolCursor(type);
    if (!m_doc) return E_FAIL;
    m_doc->SetTool(type);
    return S_OK;
}

HRESULT ScreenPaintImp::SetLineWidth(int width) {
    m_lineWidth = 2 * width;
    if (!m_doc) return E_FAIL;
    m_doc->SetLineWidth(m_lineWidth);
    return S_OK;
}

HRESULT ScreenPaintImp::SetLineStyle(int style) {
    m_lineStyle = style;
    if (!m_doc) return E_FAIL;
    m_doc->SetLineStyle(style);
    return S_OK;
}

HRESULT ScreenPaintImp::SetColor(DWORD bgr) {
    m_color = bgr;
    if (!m_doc) return E_FAIL;
    const WBColor c = WBColorFromBgr(bgr);
    m_doc->SetPenColor(c.red, c.green, c.blue, 255);
    return S_OK;
}

IView* ScreenPaintImp::CreateView() { return new ScreenshotView; }

IContainerView* ScreenPaintImp::CreateContainerView() { return new CQtWBContainerView; }

IDrawDriver* ScreenPaintImp::CreateDrawDriver() { return new CQtWBDrawDriver; }

// Ids run from 1 to 1000 and then start again at 1, so an id is unique only among the latest 1000.
int ScreenPaintImp::NewId() {
    if (m_idCounter >= 1000) m_idCounter = 0;
    return ++m_idCounter;
}

IImage* ScreenPaintImp::CreateImage(int width, int height) {
    auto* image = new CQtWBImage;
    // The result is not passed on: a failed allocation gives an image with a null pixmap, which
    // CQtWBDrawDriver and PaintPage check for.
    image->Create(width, height);
    return image;
}
