/*
 * Allocates the pixmap at a clamped size; calling Create again invalidates pointers from
 * GetPixmap.
 */
#include "qtwbimage.h"

bool CQtWBImage::Create(int width, int height) {
    m_width = velmora::WBClampViewSide(width);
    m_height = velmora::WBClampViewSide(height);
    m_pixmap = std::make_unique<QPixmap>(m_width, m_height);
    return !m_pixmap->isNull();
}
