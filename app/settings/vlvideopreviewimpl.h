// VlVideoPreviewImpl: the object of QML type VlVideoPreviewImpl; no members until the settings issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VlVideoPreviewImpl : public QObject {
    Q_OBJECT
public:
    explicit VlVideoPreviewImpl(QObject* parent = nullptr);
    ~VlVideoPreviewImpl() override;
};
