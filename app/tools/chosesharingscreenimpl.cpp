#include "tools/chosesharingscreenimpl.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPixmap>
#include <QQmlEngine>
#include <QScreen>

#include "shell/coreservices.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingscreens.h"
#include "shell/meetingside.h"
#include "video/vlvideoprovider.h"
#include "widgets/vlsnapframe.h"

ChoseSharingScreenImpl::ChoseSharingScreenImpl(QObject* parent) : QObject(parent) {}

ChoseSharingScreenImpl::~ChoseSharingScreenImpl() { removeProviders(); }

void ChoseSharingScreenImpl::setScreenCount(int count) {
    m_screenCount = count;
    emit screenCountChanged(count);
}

void ChoseSharingScreenImpl::setPrimaryScreenID(int id) {
    m_primaryScreenID = id;
    emit primaryScreenIDChanged(id);
}

void ChoseSharingScreenImpl::setProviderId(const QString& id) {
    m_providerId = id;
    emit providerIdChanged(id);
}

void ChoseSharingScreenImpl::load() {
    const int n = MeetingScreens::count();
    removeProviders();
    for (int i = 0; i < n; ++i) grabScreen(i, addProvider(i));
    setScreenCount(n);
    int preselect = MeetingScreens::primaryIndex();
    if (MeetingController* manager = MeetingSide::meetingManager()) {
        // A frame never placed yet stands on no screen: the primary stays.
        const int frameScreen = manager->shareFrameScreen();
        if (frameScreen >= 0 && frameScreen < n) preselect = frameScreen;
    }
    setPrimaryScreenID(preselect);
}

void ChoseSharingScreenImpl::ok(int nScreenIndex) { emit selectScreenIndex(nScreenIndex); }

void ChoseSharingScreenImpl::removeProviders() {
    if (QQmlEngine* engine = CoreServices::qmlEngine()) {
        for (auto it = m_providers.cbegin(); it != m_providers.cend(); ++it) engine->removeImageProvider(it.key());
    }
    m_providers.clear();
}

VlVideoProvider* ChoseSharingScreenImpl::addProvider(int index) {
    auto* provider = new VlVideoProvider(QQuickImageProvider::Image);
    const QString id = m_providerId + QString::number(index);
    if (QQmlEngine* engine = CoreServices::qmlEngine()) {
        // The engine replaces (and disposes of) a provider of the same name
        // only after it is removed.
        engine->removeImageProvider(id);
        engine->addImageProvider(id, provider);
        m_providers.insert(id, provider);
    } else {
        // Nobody would own it: nothing to serve without an engine.
        delete provider;
        provider = nullptr;
        m_providers.remove(id);
    }
    return provider;
}

void ChoseSharingScreenImpl::grabScreen(int index, VlVideoProvider* provider) {
    const QRect r = MeetingScreens::geometry(index);
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = index >= 0 && index < screens.size() ? screens.at(index) : QGuiApplication::primaryScreen();
    QImage image;
    if (screen && r.isValid()) {
        const QRect area = grabArea(r, screen->geometry());
        image = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    if (provider) provider->setImage(image);
    emit refreshVideoProviw();
}

QRect ChoseSharingScreenImpl::grabArea(const QRect& area, const QRect& screen) {
    return area.translated(-screen.topLeft());
}
