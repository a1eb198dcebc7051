// Another participant's whiteboard on its own session manager, made through
// the component host: for tests that draw or watch from a second client.
#pragma once

#include <QWidget>

#include "kvlink/isessionmanager.h"
#include "nexel32/host.h"
#include "sketchpad/iwsketchpad.h"

namespace meetingtest {

struct WhiteboardParticipant {
    explicit WhiteboardParticipant(IComponentFactory* host) {
        widget.resize(820, 640);
        widget.show();
        host->CreateComponent(CLSID_SessionManager2, IID_ISessionManager2, nullptr,
                              reinterpret_cast<void**>(&sessions));
        host->CreateComponent(CLSID_WSketchpad, IID_IWSketchpad, nullptr, reinterpret_cast<void**>(&wb));
        if (sessions) sessions->Start(0);
    }
    ~WhiteboardParticipant() {
        if (wb) wb->Release();
        if (sessions) {
            sessions->Stop();
            sessions->Release();
        }
    }
    WhiteboardParticipant(const WhiteboardParticipant&) = delete;
    WhiteboardParticipant& operator=(const WhiteboardParticipant&) = delete;

    QWidget widget;
    ISessionManager2* sessions = nullptr;
    IWSketchpad* wb = nullptr;
};

}  // namespace meetingtest
