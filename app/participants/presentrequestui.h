// PresentRequestUI: the host's list of participants asking to present. This
// build keeps the list of user ids; the window around it comes later.
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QWidget>

#include "platform/wintypes.h"

class PresentRequestUI : public QWidget {
    Q_OBJECT
public:
    explicit PresentRequestUI(QWidget* parent = nullptr);

    // 1 adds the user's request, anything else removes it.
    void setUserDataState(DWORD userId, BYTE dataState);
    QList<DWORD> requests() const { return m_requests; }

private:
    QList<DWORD> m_requests;
};
