// ChoseSharingScreenImpl: the object of QML type ChoseSharingScreenImpl; no members until the in-meeting tools issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class ChoseSharingScreenImpl : public QObject {
    Q_OBJECT
public:
    explicit ChoseSharingScreenImpl(QObject* parent = nullptr);
    ~ChoseSharingScreenImpl() override;

signals:
    // The user picked screen `index` to share.
    void selectScreenIndex(int index);
};
