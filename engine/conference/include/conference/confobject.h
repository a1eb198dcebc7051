// CConfObject: the base that gives a core object its container pointer
// (borrowed, never owned).
#pragma once

class IConfDataContainer;

class CConfObject {
public:
    CConfObject() = default;
    virtual ~CConfObject();

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    IConfDataContainer* GetContainer() const { return m_pContainer; }

protected:
    IConfDataContainer* m_pContainer = nullptr;
};
