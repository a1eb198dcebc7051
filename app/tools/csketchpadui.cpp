#include "tools/csketchpadui.h"

#include "conference/iconfdatacontainer.h"

CSketchpadUI::CSketchpadUI(QWidget* parent) : QWidget(parent) {}

void CSketchpadUI::createWhiteBoard(IConfDataContainer* container) {
    if (!container) return;
    container->CreateWhiteBoard(reinterpret_cast<HWND>(winId()), 0);
}
