// CADManager: the advertisement manager embedded in the container. This build
// keeps only what the container relies on: the local list's folder and file,
// and stopping without waiting. UI thread.
#pragma once

#include <list>
#include <string>

#include "actions/iadmanager.h"
#include "conference/confobject.h"

class CADManager : public CConfObject, public IADManager {
public:
    CADManager() = default;
    ~CADManager() override;

    // Makes the folder "AD" under the client's data folder and sets the list
    // file "LocalADList.xml" in it. Returns 1.
    int Init();
    // Stops updates without waiting for running downloads and empties the list.
    void ReleaseForNoWait();

    std::string GetLocalListPath() const override { return m_listPath; }
    void SetEventCallback(IConfEventCallback* callback) override { m_pEventCallback = callback; }
    IConfEventCallback* GetEventCallback() const { return m_pEventCallback; }

private:
    std::string m_folder;
    std::string m_listPath;
    std::list<std::string> m_items;
    IConfEventCallback* m_pEventCallback = nullptr;
};
