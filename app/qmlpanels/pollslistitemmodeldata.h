// PollsListItemModelData: the object of QML type PollsListItemModelData; no members until the in-meeting panels issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class PollsListItemModelData : public QObject {
    Q_OBJECT
public:
    explicit PollsListItemModelData(QObject* parent = nullptr);
    ~PollsListItemModelData() override;
};
