// An offscreen image of the whiteboard: a QPixmap of a given size.
//
// Thread: the GUI thread.
#pragma once

#include <QPixmap>
#include <memory>

#include "wbmodel/idrawdriver.h"

class CQtWBImage : public velmora::IImage {
public:
    CQtWBImage() = default;
    // Sizes are brought into 1-8192.
    bool Create(int width, int height) override;
    int GetWidth() override { return m_pixmap ? m_pixmap->width() : m_width; }
    int GetHeight() override { return m_pixmap ? m_pixmap->height() : m_height; }
    QPixmap* GetPixmap() override { return m_pixmap.get(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<QPixmap> m_pixmap;
};
