// A meeting window on a 1920 x 1080 desktop, wired to a test container and
// controller double, with its question and information boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <memory>
#include <ostream>
#include <vector>

#include "devices/meetingstator.h"
#include "meeting/meetingui.h"
#include "meeting/meetinguiform.h"
#include "meeting/meetinguiprivate.h"
#include "meetinguitestenv.h"
#include "shell/meetingscreens.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vltoast.h"

// The user this client signs in as, and another participant.
constexpr DWORD kLocal = 7;
constexpr DWORD kOther = 8;

// Readable failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class MeetingUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeetingScreens::setOverride(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
        MeetingStator::getInstance()->reset();
        container.room.LoginRoomNo = 12345678;
        container.room.Name = u"Weekly sync";
        makeWindow();
    }
    void TearDown() override {
        window.reset();
        retired.clear();
        MeetingScreens::setOverride(QRect(), QRect());
        MeetingStator::getInstance()->reset();
    }
    void makeWindow() {
        window.reset();
        window = std::make_unique<MeetingUI>();
        window->setDataContainer(&container);
        window->setHost(&host);
        window->setBoxSinks([this](MessageBoxInfo info) { questions.push_back(info); },
                            [this](MessageBoxInfo info) { informations.push_back(info); });
    }
    // This client controls a Bramble device that holds the meeting.
    static void enterDeviceMeeting() {
        MeetingStator::getInstance()->setR7Control(42);
        MeetingStator::getInstance()->setR7Meeting(42);
    }
    // The toasts shown over the window, newest last, as plain text.
    QStringList toastTexts() const;
    // Keeps the current window alive (toasts are kept per anchor) and
    // makes a new one.
    void renewWindow() {
        retired.push_back(std::move(window));
        makeWindow();
    }
    QLabel* loadingLabel() const { return window->loadingWidget()->findChild<QLabel*>(); }
    QPushButton* loadingButton() const { return window->loadingWidget()->findChild<QPushButton*>(); }
    MeetingUIPrivate* d() const { return window->d(); }
    Ui_MeetingUI* form() const { return window->form(); }

    MeetingContainer container;
    FakeHost host;
    std::unique_ptr<MeetingUI> window;
    std::vector<MessageBoxInfo> questions;
    std::vector<MessageBoxInfo> informations;
    std::vector<std::unique_ptr<MeetingUI>> retired;
};

inline QStringList MeetingUiTest::toastTexts() const {
    QStringList out;
    for (QLabel* label : VLToast::getInstance()->visibleLabels(window.get())) {
        QTextDocument doc;
        doc.setHtml(label->text());
        out << doc.toPlainText();
    }
    return out;
}
