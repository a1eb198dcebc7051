// Shared helpers of the Bramble device window tests: a device channel that
// records requests, a container whose meeting flag the test sets, a message
// box that records what it was asked, and a fixture that installs them.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "conference/confrecords.h"
#include "conference/containerstub.h"
#include "devices/ir7bizchannel.h"
#include "devices/r7bizservice.h"
#include "entry/iinformationbox.h"
#include "entry/meetingstator.h"
#include "entry/r7appcontext.h"
#include "home/vlmeetingstatus.h"
#include "meeting/cmeetingmanager.h"
#include "shell/cvllanguagemanager.h"
#include "shell/velmoraappprivate.h"

namespace r7test {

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

class FakeChannel : public R7::IR7BizChannel {
public:
    bool connected = true;
    bool sendOk = true;
    std::vector<Request> requests;
    bool isConnected() const override { return connected; }
    bool getLocalFreeR7Device(bool start) override { return record({"free", 0, {}, start}); }
    bool getR7Control(uint64_t r7id, bool exitAfter, const QString& code, uint64_t userId) override {
        return record({exitAfter ? "controlExit" : "control", r7id, code, userId});
    }
    bool r7exitMeeting(uint64_t r7id, uint32_t roomNo) override { return record({"exit", r7id, {}, roomNo}); }
    bool r7joinMeeting(uint64_t r7id, uint64_t, uint32_t roomNo) override { return record({"join", r7id, {}, roomNo}); }
    bool r7SyncTimeZone(const QString& tz, uint64_t r7id) override { return record({"timezone", r7id, tz, 0}); }

private:
    bool record(Request r) {
        if (!connected || !sendOk) return false;
        requests.push_back(std::move(r));
        return true;
    }
};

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
// starts with no device.
class R7Fixture : public ::testing::Test {
protected:
    // Before any member spy looks up its argument types.
    R7Fixture() { VelmoraAppPrivate::registerMetaTypes(); }
    void SetUp() override {
        R7::R7BizService::getInstance()->setChannel(&channel);
        R7AppContext::setDataContainer(&container);
        R7AppContext::setMeetingManager(&manager);
        R7AppContext::setInformationBox(&box);
        VlMeetingStatus::createInstance();
        MeetingStator::getInstance()->reset();
    }
    void TearDown() override {
        R7::R7BizService::getInstance()->setChannel(nullptr);
        R7AppContext::setDataContainer(nullptr);
        R7AppContext::setMeetingManager(nullptr);
        R7AppContext::setInformationBox(nullptr);
        MeetingStator::getInstance()->reset();
        VlMeetingStatus::destroyInstance();
    }
    FakeChannel channel;
    FakeContainer container;
    CMeetingManager manager;
    FakeBox box;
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
