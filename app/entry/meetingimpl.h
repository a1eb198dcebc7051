// MeetingImpl: the start and join driver. The meeting entry issue fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class MeetingImpl : public QObject {
    Q_OBJECT
public:
    explicit MeetingImpl(QObject* parent = nullptr) : QObject(parent) {}
};
