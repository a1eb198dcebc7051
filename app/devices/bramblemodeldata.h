// BrambleModelData: the object of QML type BrambleModelData; no members until the device management issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class BrambleModelData : public QObject {
    Q_OBJECT
public:
    explicit BrambleModelData(QObject* parent = nullptr);
    ~BrambleModelData() override;
};
