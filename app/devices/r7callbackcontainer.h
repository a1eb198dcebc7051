// R7CallbackContainer: the callbacks waiting for replies of the Bramble device
// service, and the router of every packet the connection receives that is not
// a server call. It hands out packet ids (1, 2, 3... shared by all tables,
// never 0, which marks what the device sends of its own accord), keeps each
// callback in the table of its reply kind, calls it once and forgets it. The
// three device pushes become signals of the signal hub.
//
// Thread: the connection's (the UI thread).
#pragma once

#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>
#include <string_view>

#include "R7.User.pb.h"
#include "devices/r7pkgheader.h"
#include "devices/r7records.h"

class R7CallbackContainerPrivate;

// The log texts of one reply table.
struct R7Texts {
    const char* notFound;
    const char* parseError;
    const char* called;  // none for some tables
};

class R7CallbackContainer {
public:
    using StatusCallback = std::function<void(R7::R7ResponeStatus)>;
    using ControlCallback =
        std::function<void(R7::R7ResponeStatus, R7::User::GetR7ControlRsp, unsigned int, unsigned int)>;
    using StateCallback = std::function<void(R7::R7ResponeStatus, R7::User::GetR7StateRsp)>;
    using InfoCallback = std::function<void(R7::R7ResponeStatus, R7::User::GetR7InfoRsp)>;
    using NameCallback = std::function<void(R7::R7ResponeStatus, R7::User::GetR7NameRsp)>;
    using ResolutionCallback = std::function<void(R7::R7ResponeStatus, R7::User::SetR7ResolutionRsp)>;
    using DeviceListCallback = std::function<void(R7::R7ResponeStatus, R7::User::R7DeviceInfoList)>;

    R7CallbackContainer();
    // Drops every registered callback without calling it.
    ~R7CallbackContainer();
    R7CallbackContainer(const R7CallbackContainer&) = delete;
    R7CallbackContainer& operator=(const R7CallbackContainer&) = delete;

    quint32 addStatusCallback(StatusCallback cb);
    quint32 addGetR7ControlCallback(ControlCallback cb);
    quint32 addGetR7StateCallback(StateCallback cb);
    quint32 addGetR7InfoCallback(InfoCallback cb);
    quint32 addGetR7NameCallback(NameCallback cb);
    quint32 addSetR7ResolutionCallback(ResolutionCallback cb);
    quint32 addSetR7DeviceInfoListCallback(DeviceListCallback cb);
    quint32 addGetR7deviceInfoListCallback(DeviceListCallback cb);

    // Routes one packet; true when a callback or a push handler took it.
    bool call(const R7::R7PkgHeader& header, std::string_view body);
    bool call(const R7::R7PkgHeader& header, const QByteArray& body) {
        return call(header, std::string_view(body.constData(), static_cast<size_t>(body.size())));
    }
    // Forgets a registration whose callback can no longer be called.
    void remove(quint32 packetid);
    bool contains(quint32 packetid) const;
    int size() const;
    // The next packet id to hand out (tests).
    quint32 nextPacketId() const;
    void setNextPacketId(quint32 id);

    // A received status as callbacks see it: below 3 unchanged, else 1.
    static R7::R7ResponeStatus statusOf(qint16 received);

private:
    quint32 take();
    bool callStatusCallback(quint32 packetid, R7::R7ResponeStatus status);
    template <class Msg, class Table, class... Extra>
    bool callTyped(Table& table, const R7Texts& texts, quint32 packetid, R7::R7ResponeStatus status,
                   std::string_view body, Extra... extra);

    template <class Table, class Run>
    void runThenForget(Table& table, quint32 packetid, Run run, const char* calledText);

    std::unique_ptr<R7CallbackContainerPrivate> d;
};
