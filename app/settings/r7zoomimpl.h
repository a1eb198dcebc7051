// R7ZoomImpl: the object of QML type R7ZoomImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class R7ZoomImpl : public QObject {
    Q_OBJECT
public:
    explicit R7ZoomImpl(QObject* parent = nullptr);
    ~R7ZoomImpl() override;
};
