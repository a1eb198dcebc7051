/*
 * Keeps one snapshot of the primary screen's rectangle, taken in the constructor. createInstance
 * has to run first: getInstance never creates the object and returns null before that call and
 * again after destroyInstance.
 */
#include "shell/vlscreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <memory>

namespace {
std::unique_ptr<VlScreen>& instance() {
    static std::unique_ptr<VlScreen> p;
    return p;
}
}  // namespace

VlScreen::VlScreen(QObject* parent) : QObject(parent) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the default QRect is used, so position and size all become 0.
    const QRect geometry = screen ? screen->geometry() : QRect();
    setPriX(geometry.x());
    setPriY(geometry.y());
    setPriW(geometry.width());
    setPriH(geometry.height());
}

VlScreen* VlScreen::createInstance() {
    if (!instance()) instance().reset(new VlScreen);
    return instance().get();
}

VlScreen* VlScreen::getInstance() { return instance().get(); }

void VlScreen::destroyInstance() { instance().reset(); }

void VlScreen::setPriX(int val) {
    m_priX = val;
    emit priXChanged(val);
}

void VlScreen::setPriY(int val) {
    m_priY = val;
    emit priYChanged(val);
}

void VlScreen::setPriW(int val) {
    m_priW = val;
    emit priWChanged(val);
}

void VlScreen::setPriH(int val) {
    m_priH = val;
    emit priHChanged(val);
}
