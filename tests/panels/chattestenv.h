// What the chat tests share: the meeting container of the window tests (real
// participant manager, configuration and message writer into a session
// double), the shipped language tables behind a core configuration, a fixed
// clock and readers of the chat messages the writer sent.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <ostream>
#include <string>
#include <vector>

#include "app_texts/shelltestenv.h"
#include "devices/meetingstator.h"
#include "meetingui/meetinguitestenv.h"
#include "shell/cvllanguagemanager.h"
#include "support/velmora_test_paths.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace chattest {

// One chat message as the writer framed it.
struct SentChat {
    int src = 0;
    int dst = 0;
    int dstUserType = 0;
    int dstLiveUserId = 0;
    unsigned color = 0;
    QString text;
};

inline QString xmlUnescape(QString s) {
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// The value of one field of a framed command ("<Name val=\"...\"/>").
inline QString field(const QString& xml, const QString& name) {
    const QRegularExpression value(QStringLiteral("<%1 val=\"([^\"]*)\"").arg(name));
    const QRegularExpressionMatch m = value.match(xml);
    return m.hasMatch() ? xmlUnescape(m.captured(1)) : QString();
}

// The text of a frame: a flag byte, then the text or (flag 1) its zlib form.
inline std::string frameText(const std::vector<BYTE>& frame) {
    if (frame.empty()) return std::string();
    if (frame[0] == 0) return std::string(frame.begin() + 1, frame.end());
    std::vector<char> out(1 << 17);
    uLongf length = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, frame.data() + 1, frame.size() - 1) != Z_OK)
        return std::string();
    return std::string(out.data(), length);
}

inline std::vector<SentChat> sentChats(const MeetingContainer& c) {
    std::vector<SentChat> out;
    for (const auto& sent : c.sessions.sent) {
        const QString xml = QString::fromStdString(frameText(sent.frame));
        if (!xml.contains(QLatin1String("6512"))) continue;
        SentChat chat;
        chat.src = field(xml, QStringLiteral("SrcUserID")).toInt();
        chat.dst = field(xml, QStringLiteral("DstUserID")).toInt();
        chat.dstUserType = field(xml, QStringLiteral("DstUserType")).toInt();
        chat.dstLiveUserId = field(xml, QStringLiteral("DstLiveUserId")).toInt();
        chat.color = field(xml, QStringLiteral("Color")).toUInt();
        chat.text = field(xml, QStringLiteral("Text"));
        out.push_back(chat);
    }
    return out;
}

// The shipped English and Chinese tables behind a core configuration; the
// language is switched as the settings page does.
class Languages {
public:
    Languages() {
        CVLLanguageManager* m = CVLLanguageManager::getInstance();
        m->addLanguageFile(QStringLiteral("en"), QString::fromStdString(testpaths::LanguagesDir("/win_mac_en.strings")),
                           true);
        m->addLanguageFile(QStringLiteral("zht"),
                           QString::fromStdString(testpaths::LanguagesDir("/win_mac_zht.strings")), true);
        set(1);
    }
    void set(int type) {
        SysParam sys;
        core.config().ReadSysParam(sys);
        sys.Language = static_cast<uint16_t>(type);
        core.config().WriteSysParam(sys);
        CVLLanguageManager::getInstance()->setLanguage(type);
    }

private:
    shelltest::CoreConfigScope core;
};

// 15:04:05 local time on 2026-03-02.
inline QDateTime fixedTime() { return QDateTime(QDate(2026, 3, 2), QTime(15, 4, 5)); }

}  // namespace chattest
