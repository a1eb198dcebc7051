// IReconnectNotify: reconnect notice; no action of the core raises it.
#pragma once

class IReconnectNotify {
public:
    virtual void OnReconnect() = 0;

protected:
    IReconnectNotify() = default;
    IReconnectNotify(const IReconnectNotify&) = default;
    IReconnectNotify& operator=(const IReconnectNotify&) = default;
    ~IReconnectNotify() = default;
};
