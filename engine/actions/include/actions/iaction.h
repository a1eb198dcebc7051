// IAction: what every core action offers its owner. The owner configures the
// action through the action's own setters, calls Excute once, and Done after
// the result (or Cancel to abandon the work). UI thread only.
#pragma once

class IAction {
public:
    // Abandons the work and closes what the action opened.
    virtual void Cancel() = 0;
    // The owner has taken the result: the action unregisters from the sink.
    virtual void Done() = 0;
    // Starts; 0 when the action could not start (missing container, sink,
    // notification or session).
    virtual int Excute() = 0;

protected:
    IAction() = default;
    IAction(const IAction&) = default;
    IAction& operator=(const IAction&) = default;
    // Actions are never freed through this interface.
    ~IAction() = default;
};
