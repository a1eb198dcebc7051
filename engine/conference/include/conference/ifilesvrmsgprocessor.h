// IFileSvrMsgProcessor: the file-server message processor as the main program
// reaches it through the container. UI thread.
#pragma once

class IFileManagerActionNotify;

class IFileSvrMsgProcessor {
public:
    // Registers a receiver (not owned); null or already registered: ignored.
    virtual void AddNotify(IFileManagerActionNotify* notify) = 0;
    // 1 after a successful file-server log-in, 0 otherwise.
    virtual int IsFileSvrLogined() = 0;
    virtual void ClearNotify() = 0;
    // Unregisters one receiver; one not registered: ignored.
    virtual void RemoveNotify(IFileManagerActionNotify* notify) = 0;

protected:
    ~IFileSvrMsgProcessor() = default;
};
