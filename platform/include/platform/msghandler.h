// The receiver of a marshalled message and the callback through which the
// owner of a worker decides on which thread that receiver runs. A worker
// that pulls a message from its queue calls the callback with its handler
// and the message; the callback has MsgHandler::HandleMessage run with it,
// at once or later on another thread (the program's user-interface thread).
#pragma once

class MsgHandler {
public:
    // Acts on one message, which it then owns; false only for a null one.
    virtual bool HandleMessage(void* message) = 0;

protected:
    MsgHandler() = default;
    MsgHandler(const MsgHandler&) = default;
    MsgHandler& operator=(const MsgHandler&) = default;
    ~MsgHandler() = default;
};

using MsgMarshalCallback = void (*)(MsgHandler* handler, void* message);

// A handler that hands the message, null too, to a plain function; one per
// function, living as long as the program.
template <void (*Function)(void*)>
class FunctionMsgHandler final : public MsgHandler {
public:
    static MsgHandler* instance() {
        static FunctionMsgHandler handler;
        return &handler;
    }
    bool HandleMessage(void* message) override {
        Function(message);
        return message != nullptr;
    }

private:
    FunctionMsgHandler() = default;
};
