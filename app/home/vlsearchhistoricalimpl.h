// VlSearchHistoricalImpl: the object of QML type VlSearchHistoricalImpl; no members until the meetings-home issue
// fills it.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class VlSearchHistoricalImpl : public QObject {
    Q_OBJECT
public:
    explicit VlSearchHistoricalImpl(QObject* parent = nullptr);
    ~VlSearchHistoricalImpl() override;
};
