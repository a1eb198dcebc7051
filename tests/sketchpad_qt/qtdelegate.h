// A whiteboard delegate made of the real Qt pieces, for tests of the views
// and the export without the component.
#pragma once

#include "qtwbcontainerview.h"
#include "qtwbdrawdriver.h"
#include "qtwbimage.h"
#include "qtwbview.h"
#include "wbexport.h"
#include "wbmodel/iwhiteboard.h"

namespace wbqttest {

class QtDelegate : public velmora::IWhiteBoardPlatformDelegate {
public:
    velmora::IView* CreateView() override { return new CQtWBView; }
    velmora::IContainerView* CreateContainerView() override { return new CQtWBContainerView; }
    velmora::IDrawDriver* CreateDrawDriver() override { return new CQtWBDrawDriver; }
    int NewId() override { return ++next; }
    bool SaveDocAsTiff(const velmora::WBString& path, velmora::IDoc* doc) override {
        return wbexport::SaveDocAsTiff(path, doc, this);
    }
    bool SaveAsPng(const velmora::WBString& path, velmora::IImage* image) override {
        return wbexport::SaveAsPng(path, image);
    }
    velmora::IImage* CreateImage(int width, int height) override {
        auto* image = new CQtWBImage;
        image->Create(width, height);
        return image;
    }
    int next = 0;
};

}  // namespace wbqttest
