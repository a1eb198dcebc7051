// What the IM connection needs of the application shell: until the shell
// provides them, the creator of the connection hands them in.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

struct ImServiceContext {
    // One trace record (printf-style text already formatted, ending in CR LF);
    // empty while no trace logger is bound.
    std::function<void(const QByteArray& record)> trace;
    // True while a user is logged in to the account.
    std::function<bool()> isLogin;
    // The signed-in user's 64-bit id, read anew for every request.
    std::function<quint64()> userId;
    // Text of the program's local MAC address, sent with every login.
    std::function<QString()> macAddress;
};
