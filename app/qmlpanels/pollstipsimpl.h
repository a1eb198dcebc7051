// PollsTipsImpl: the object of QML type PollsTipsImpl; no members until the in-meeting panels issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class PollsTipsImpl : public QObject {
    Q_OBJECT
public:
    explicit PollsTipsImpl(QObject* parent = nullptr);
    ~PollsTipsImpl() override;
};
