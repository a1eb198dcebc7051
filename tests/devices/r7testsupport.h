// Shared helpers of the Bramble device window tests: the local device server
// the service talks to (what it received, decoded), a container whose meeting
// flag the test sets, a message box that records what it was asked, and a
// fixture that installs them.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "bramblepeer.h"
#include "conference/confrecords.h"
#include "conference/containerstub.h"
#include "database/hardwaredb.h"
#include "devices/meetingstator.h"
#include "devices/r7appcontext.h"
#include "devices/r7bizservice.h"
#include "entry/iinformationbox.h"
#include "im/vlmeetingstatus.h"
#include "meeting/cmeetingmanager.h"
#include "shell/cvllanguagemanager.h"
#include "top/velmoraappprivate.h"
#include "vlclock/vlmanualclock.h"

namespace r7test {

// The demo configuration's devices (check codes 1234 and 5678) and one more
// whose id shares kA's low 32 bits.
constexpr uint64_t kA = 123456789, kB = 987654321;
constexpr uint64_t kWide = kA | (1ull << 40);

// A request as the local server received it: what it asks, of which device,
// and the text and number it carries (check code and user, room number, time
// zone).
struct Request {
    QString name;
    uint64_t r7id = 0;
    QString text;
    uint64_t number = 0;
    bool operator==(const Request& o) const {
        return name == o.name && r7id == o.r7id && text == o.text && number == o.number;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Request& r) {
    return os << r.name.toStdString() << "(" << r.r7id << "," << r.text.toStdString() << "," << r.number << ")";
}

// The one local device server of the program, started on first use; the
// service connects to it then and stays connected from test to test.
BramblePeer& server();

class FakeContainer : public ContainerStub {
public:
    bool inMeeting = false;
    RoomInfo room;
    bool IsInMeeting() override { return inMeeting; }
    RoomInfo* GetCurrentRoomInfo() override { return &room; }
};

class FakeBox : public IInformationBox {
public:
    struct Shown {
        int id;
        QString title;
        QString text;
        std::function<void()> reply;
    };
    std::vector<Shown> shown;
    void showInformation(int id, const QString& title, const QString& text, std::function<void()> reply) override {
        shown.push_back({id, title, text, std::move(reply)});
    }
};

// Installs the fakes for one test and takes them out again; the device state
// starts with no device and no local device, the service connected to the
// local server with every earlier answer in.
class R7Fixture : public ::testing::Test {
protected:
    // Before any member spy looks up its argument types.
    R7Fixture() { VelmoraAppPrivate::registerMetaTypes(); }
    void SetUp() override;
    void TearDown() override;

    static R7::R7BizService* service() { return R7::R7BizService::getInstance(); }
    static BramblePeer& peer() { return server(); }
    // What reached the server since the test began, logins, heartbeats and
    // round trips left out.
    std::vector<Request> sent() const;
    // Waits until the server has received `n` such requests.
    bool waitSent(size_t n) const;
    // A round trip through the server: every request before it is in, every
    // answer before its answer has been handled.
    static void sync();
    // The user's local devices (the Hardware table the service reads).
    static void setLocalDevices(const std::vector<int>& ids);
    // Takes control of `id` once with its code and forgets it on this side:
    // the service keeps the grant's ids, so its next control request for a
    // device needs no code.
    void keepGrant(uint64_t id, const char* code);
    // The server cuts the connection; the test waits until the service knows.
    // Its reconnection waits on a hand-moved clock until the test ends.
    void goOffline();
    // Connects again (start and login) and waits until the line works.
    static void goOnline();
    // Timers started from here on (toasts, request time-outs) wait on a
    // hand-moved clock until the test ends, however slowly the answers come.
    void holdTimers();

    FakeContainer container;
    CMeetingManager manager;
    FakeBox box;

private:
    size_t m_mark = 0;
    std::unique_ptr<VLManualClock> m_clock;
};

// A language table with "<key> text" for each key, to see retranslation.
class TestLanguage {
public:
    explicit TestLanguage(const QStringList& keys) {
        QFile f(m_dir.filePath(QStringLiteral("win_mac_t1.strings")));
        f.open(QIODevice::WriteOnly);
        for (const QString& k : keys) f.write(QStringLiteral("\"%1\" = \"T:%1\";\n").arg(k).toUtf8());
        f.close();
        CVLLanguageManager::getInstance()->addLanguageFile(QStringLiteral("t1"), f.fileName(), false);
    }
    // Switches to the table (listeners run) or back to the built-in texts.
    static void use(bool on) {
        CVLLanguageManager* m = CVLLanguageManager::getInstance();
        if (on) {
            m->switchLanguage(QStringLiteral("t1"), 99);
        } else {
            m->addLanguageFile(QStringLiteral("none"), QStringLiteral("/nonexistent/none.strings"), false);
            m->switchLanguage(QStringLiteral("none"), 98);
        }
    }

private:
    QTemporaryDir m_dir;
};

// The one test table of the program (a language loads once per code).
inline void loadTestLanguage() {
    static TestLanguage table({"VL10239", "VL10242", "VL10528", "VL10529", "VL10530", "VL10372", "VL10170", "VL10544",
                               "VL10479", "VL10429", "VL10467"});
}

inline R7::R7DeviceInfo device(uint64_t id, const char* name, const char* ip = "") {
    R7::R7DeviceInfo d;
    d.r7id = id;
    d.name = name;
    d.ip = ip;
    d.state = R7::Base::R7_STATE_FREE;
    return d;
}

}  // namespace r7test
