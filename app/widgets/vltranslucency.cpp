/*
 * Picks between translucent and opaque windows. The other functions all ask available() at the
 * moment of the call and keep no result, so they must be called again if the answer changes.
 */
#include "widgets/vltranslucency.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QWidget>

#ifdef VELMORA_HAVE_X11EXTRAS
#include <QX11Info>
#endif

namespace VlTranslucency {
namespace {

// A function-local static shared by the setter and available(); empty means that the platform
// decides.
std::optional<bool>& forced() {
    static std::optional<bool> value;
    return value;
}

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

bool available() {
    if (forced()) return *forced();
    if (!onX11()) return true;
#ifdef VELMORA_HAVE_X11EXTRAS
    return QX11Info::isCompositingManagerRunning();
#else
    // Without the means to ask, the safe answer on X11: opaque.
    return false;
#endif
}

void setAvailableForTest(std::optional<bool> value) { forced() = value; }

void apply(QWidget* window, const QColor& opaque) {
    if (window == nullptr) return;
    const bool translucent = available();
    window->setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (translucent) return;
    // Opaque case: the palette's Window colour is what the automatic background fill paints with.
    window->setAttribute(Qt::WA_NoSystemBackground, false);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, opaque);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void shapeToDrawing(QWidget* window, const std::function<void(QPainter&)>& draw) {
    if (window == nullptr) return;
    if (available() || !draw) {
        if (!window->mask().isEmpty()) window->clearMask();
        return;
    }
    QBitmap bitmap(window->size());
    // Pixels that draw leaves at color0 end up outside the mask.
    bitmap.fill(Qt::color0);
    {
        QPainter painter(&bitmap);
        draw(painter);
    }
    const QRegion shape(bitmap);
    // An unchanged shape is not set again.
    if (shape != window->mask()) window->setMask(shape);
}

QColor backgroundColor(const QColor& translucent, const QColor& opaque) { return available() ? translucent : opaque; }

}  // namespace VlTranslucency
