// The toolkit-independent half of a page view: page, owner, offscreen image
// and draw driver (the last two owned).
//
// Thread: the GUI thread.
#pragma once

#include <memory>

#include "wbmodel/iview.h"

namespace velmora {

class CVLAbsView : public IView {
public:
    CVLAbsView() = default;
    ~CVLAbsView() override;

    void OnMouseDown(int x, int y) override;
    void OnMouseUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;

    void SetWhiteBoard(IWhiteBoard* owner) override;
    void SetSize(int width, int height) override;
    void OnResize(int width, int height) override;
    void SetPage(IPage* page) override { m_page = page; }
    IPage* GetPage() override { return m_page; }

    IImage* GetImage() const { return m_image.get(); }
    IDrawDriver* GetDriver() const { return m_driver.get(); }

protected:
    IPage* m_page = nullptr;
    IWhiteBoard* m_owner = nullptr;
    std::unique_ptr<IImage> m_image;
    std::unique_ptr<IDrawDriver> m_driver;
};

}  // namespace velmora
