// DocImpl: the meeting's document panel object. The document panels issue
// fills it; start-up binds it to the container.
//
// Thread: the UI thread.
#pragma once

#include <QObject>

class IConfDataContainer;

class DocImpl : public QObject {
    Q_OBJECT
public:
    explicit DocImpl(QObject* parent = nullptr) : QObject(parent) {}
    void bindContainer(IConfDataContainer* container) { m_pContainer = container; }
    IConfDataContainer* container() const { return m_pContainer; }

private:
    IConfDataContainer* m_pContainer = nullptr;
};
