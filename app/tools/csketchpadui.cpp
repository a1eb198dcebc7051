#include "tools/csketchpadui.h"

#include <QDebug>
#include <QDir>
#include <QResizeEvent>

#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "shell/appservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "sketchpad/iwsketchpad.h"

CSketchpadUI::CSketchpadUI(QWidget* parent) : QWidget(parent) { CVLLanguageManager::getInstance()->addListener(this); }

CSketchpadUI::~CSketchpadUI() { CVLLanguageManager::getInstance()->removeListener(this); }

QString CSketchpadUI::defaultSaveFolder() { return AppServices::dataDirectory() + QStringLiteral("/WB"); }

void CSketchpadUI::createWhiteBoard(IConfDataContainer* container) {
    if (!container) return;
    IWSketchpad* whiteboard = container->CreateWhiteBoard(this, 0);
    if (!whiteboard) {
        qCWarning(lcMeeting) << "CSketchpadUI::createWhiteBoard: no whiteboard";
        return;
    }
    // A device client's folder was given to the component by the core.
    IConfConfig* config = container->GetConfig();
    if (config && config->IsHardwareClient()) return;
    const QString folder = defaultSaveFolder();
    if (!QDir().mkpath(folder)) qCWarning(lcMeeting) << "CSketchpadUI::createWhiteBoard: cannot make" << folder;
    whiteboard->SetSavePath(folder.toStdU16String().c_str());
}

void CSketchpadUI::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const auto views = findChildren<QWidget*>(QStringLiteral("WBContainerView"), Qt::FindChildrenRecursively);
    for (QWidget* view : views) view->resize(event->size());
}
