// IConfMainAction: the running in-meeting action as the meeting controller
// keeps it, to switch the local participant's media. UI thread only.
#pragma once

class IConfDataContainer;

class IConfMainAction {
public:
    virtual void DoSwitchVideoState(unsigned char state) = 0;
    // 0 closes and 2 opens the microphone; other values are only reported.
    virtual void DoSwitchMicState(unsigned char state) = 0;
    virtual IConfDataContainer* GetDataContainer() = 0;

protected:
    IConfMainAction() = default;
    IConfMainAction(const IConfMainAction&) = default;
    IConfMainAction& operator=(const IConfMainAction&) = default;
    ~IConfMainAction() = default;
};
