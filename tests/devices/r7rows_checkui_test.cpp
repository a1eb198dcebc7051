// The device row and the check-code dialog, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "entry/r7checkui.h"
#include "entry/r7startmeetingcell.h"
#include "entry/r7startmeetingui.h"
#include "r7testsupport.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vltitlebar.h"

using namespace r7test;

namespace {

// Checks the device row and the check-code dialog through their child widgets, found by object
// name, reading geometry, texts and visibility. The row tests need no server and use plain TEST.
// The CheckUi tests run on R7Fixture: typed digits pass the field's filter, enable the confirm
// button, and a click sends a control request that sent() then shows as the server got it. Tests
// that switch the test language on switch it off again at their end, since the setting is not part
// of the widgets they build.
template <class T>
T* child(QWidget* w, const char* name) {
    // A missing child is reported by name and the null is still returned; ASSERT cannot be used in
    // a function that returns a value.
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(nullptr, c) << name;
    return c;
}

// Takes one row from its initial PC form to a device, through an empty and an overlong name, and
// back to the PC, so each step also shows that nothing of the previous form is left.
TEST(DeviceRow, FormAndTexts) {
    R7StartMeetingCell row;
    EXPECT_EQ(QSize(375, 70), row.size());
    EXPECT_EQ(70, row.minimumHeight());
    EXPECT_EQ(70, row.maximumHeight());
    EXPECT_EQ(QRect(70, 39, 221, 21), child<QLabel>(&row, "deviceIDLabel")->geometry());
    EXPECT_EQ(QRect(15, 14, 40, 40), child<QLabel>(&row, "devicePictrueLabel")->geometry());
    EXPECT_EQ(QRect(70, 14, 221, 21), child<QLabel>(&row, "deviceNameLabel")->geometry());
    EXPECT_EQ(QRect(10, 68, 360, 1), child<QFrame>(&row, "line")->geometry());
    EXPECT_EQ(QRect(326, 15, 40, 40), child<QLabel>(&row, "label_checkImg")->geometry());
    // A new row reads as the PC row, id hidden, not marked.
    EXPECT_EQ(QString::fromUtf8("我的PC"), child<QLabel>(&row, "deviceNameLabel")->text());
    EXPECT_TRUE(child<QLabel>(&row, "deviceIDLabel")->isHidden());
    EXPECT_TRUE(child<QLabel>(&row, "label_checkImg")->isHidden());
    EXPECT_EQ(0, row.deviceId());

    row.setDeviceInfo(device(123456789, "Room"));
    EXPECT_EQ(QString::fromUtf8("我的设备:Room"), child<QLabel>(&row, "deviceNameLabel")->text());
    EXPECT_EQ(QStringLiteral("ID:123456789"), child<QLabel>(&row, "deviceIDLabel")->text());
    EXPECT_FALSE(child<QLabel>(&row, "deviceIDLabel")->isHidden());
    EXPECT_EQ(123456789, row.deviceId());
    row.setChecked(true);
    EXPECT_FALSE(child<QLabel>(&row, "label_checkImg")->isHidden());

    row.setDeviceInfo(device(1, ""));
    EXPECT_EQ(QString::fromUtf8("我的设备:"), child<QLabel>(&row, "deviceNameLabel")->text());

    // Sixty wide letters do not fit the 221 pixel label, so the text is cut with an ellipsis while
    // the tooltip keeps the full name.
    const QString longName(60, QLatin1Char('W'));
    row.setDeviceInfo(device(2, longName.toUtf8().constData()));
    QLabel* name = child<QLabel>(&row, "deviceNameLabel");
    EXPECT_EQ(longName, name->toolTip());
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    // The prefix has 5 characters, so the uncut text would have 65; fewer proves that letters were
    // dropped and not just an ellipsis added.
    EXPECT_LT(name->text().size(), 5 + longName.size());

    row.setPcDevice();
    EXPECT_EQ(0, row.deviceId());
    EXPECT_TRUE(child<QLabel>(&row, "deviceIDLabel")->isHidden());
    EXPECT_FALSE(child<QLabel>(&row, "label_checkImg")->isHidden());  // the mark is not the kind
}

// The first row never gets device info and so stands for the PC; the second is a marked device.
// Both must follow the switch, and each must keep its own mark.
TEST(DeviceRow, LanguageSwitchRewritesEveryRowButNotTheMarks) {
    loadTestLanguage();
    R7StartMeetingCell pc, dev;
    dev.setDeviceInfo(device(111222333, "Dev"));
    dev.setChecked(true);
    TestLanguage::use(true);
    EXPECT_EQ(QStringLiteral("T:VL10239"), child<QLabel>(&pc, "deviceNameLabel")->text());
    // Only the prefix is translated; the device's name follows it unchanged.
    EXPECT_EQ(QStringLiteral("T:VL10242Dev"), child<QLabel>(&dev, "deviceNameLabel")->text());
    EXPECT_FALSE(child<QLabel>(&dev, "label_checkImg")->isHidden());
    EXPECT_TRUE(child<QLabel>(&pc, "label_checkImg")->isHidden());
    TestLanguage::use(false);
    EXPECT_EQ(QString::fromUtf8("我的PC"), child<QLabel>(&pc, "deviceNameLabel")->text());
}

class CheckUi : public R7Fixture {
protected:
    // Must stay declared before the pointers below: members are initialized in declaration order,
    // and each pointer is looked up inside this dialog.
    R7CheckUI ui;
    QLineEdit* edit = child<QLineEdit>(&ui, "lineEdit");
    QPushButton* ok = child<QPushButton>(&ui, "confirmBtn");
    QLabel* tips = child<QLabel>(&ui, "labelTips");
};

TEST_F(CheckUi, FormFlagsAndTexts) {
    EXPECT_EQ(QSize(360, 200), ui.size());
    EXPECT_EQ(QRect(18, 46, 321, 30), child<QLabel>(&ui, "label")->geometry());
    EXPECT_EQ(QRect(168, 162, 80, 30), ok->geometry());
    EXPECT_EQ(QRect(258, 162, 80, 30), child<QPushButton>(&ui, "cancelBtn")->geometry());
    EXPECT_EQ(QRect(1, 1, 358, 38), child<VlTitleBar>(&ui, "titileWidget")->geometry());
    EXPECT_EQ(QRect(18, 84, 321, 30), edit->geometry());
    EXPECT_EQ(QRect(18, 125, 321, 30), tips->geometry());
    EXPECT_EQ(QStringLiteral("left"), ok->property("type").toString());
    EXPECT_EQ(QStringLiteral("right"), child<QPushButton>(&ui, "cancelBtn")->property("type").toString());
    const Qt::WindowFlags f = ui.windowFlags();
    EXPECT_TRUE(f & Qt::FramelessWindowHint);
    EXPECT_TRUE(f & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f & Qt::BypassWindowManagerHint);
    // The window type is a value inside the mask, not a single flag, so it is masked out and
    // compared as a whole.
    EXPECT_NE(Qt::SubWindow, f & Qt::WindowType_Mask);
    // The dialog has to accept the focus, or typed digits could not reach its field.
    EXPECT_FALSE(f & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(Qt::WindowModal, ui.windowModality());
    EXPECT_EQ(Qt::NoContextMenu, edit->contextMenuPolicy());
    EXPECT_EQ(QString::fromUtf8("Bramble校验码"), ui.windowTitle());
    EXPECT_EQ(QString::fromUtf8("请输入四位数字校验码"), edit->placeholderText());
    EXPECT_EQ(QString::fromUtf8("确定"), ok->text());
    EXPECT_FALSE(ok->isEnabled());
    ui.setDeviceId(123456789);
    // The id is shown in groups of three digits; id 0 below leaves the prefix alone.
    EXPECT_EQ(QString::fromUtf8("Bramble设备号: 123-456-789"), child<QLabel>(&ui, "label")->text());
    ui.setDeviceId(0);
    EXPECT_EQ(QString::fromUtf8("Bramble设备号: "), child<QLabel>(&ui, "label")->text());

    loadTestLanguage();
    // Id and tip are set before the switch, to show what it does to them: the label is rebuilt
    // with a translated prefix and the same digits, while the tip, given as finished text, stays
    // as it is.
    ui.setDeviceId(987654321);
    ui.showTip(QStringLiteral("tip"));
    TestLanguage::use(true);
    EXPECT_EQ(QStringLiteral("T:VL10528"), ui.windowTitle());
    EXPECT_EQ(QStringLiteral("T:VL10528"), child<VlTitleBar>(&ui, "titileWidget")->titleLabel()->text());
    EXPECT_EQ(QStringLiteral("T:VL10529"), edit->placeholderText());
    EXPECT_EQ(QStringLiteral("T:VL10530987-654-321"), child<QLabel>(&ui, "label")->text());
    EXPECT_EQ(QStringLiteral("T:VL10372"), ok->text());
    EXPECT_EQ(QStringLiteral("T:VL10170"), child<QPushButton>(&ui, "cancelBtn")->text());
    EXPECT_EQ(QStringLiteral("tip"), tips->text());
    TestLanguage::use(false);
}

// Letters are dropped as they are typed, so "1a2b3" leaves 123 and the button stays off. Of "45"
// the 4 completes the code and the 5 finds no room. Deleting one digit turns the button off again.
TEST_F(CheckUi, OnlyFourDigitsEnableOk) {
    ui.show();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1a2b3"));
    EXPECT_EQ(QStringLiteral("123"), edit->text());
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("45"));
    EXPECT_EQ(QStringLiteral("1234"), edit->text());
    EXPECT_TRUE(ok->isEnabled());
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());
}

TEST_F(CheckUi, NoPasteByKeysOrMiddleClickAndTipHidesOnClick) {
    // The clipboard holds four digits, which would be a valid code, so an empty field shows that
    // the paste itself was stopped and not that the text was filtered out.
    QApplication::clipboard()->setText(QStringLiteral("4321"));
    ui.show();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::mouseClick(edit, Qt::MiddleButton);
    EXPECT_TRUE(edit->text().isEmpty());
    ui.showTip(QStringLiteral("wrong"));
    EXPECT_FALSE(tips->isHidden());
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(tips->isHidden());
}

// The code is complete, so the button could be clicked, yet neither Return in the field nor Enter
// on the dialog may act as a confirm or close it.
TEST_F(CheckUi, ReturnSendsNothing) {
    ui.setDeviceId(123456789);
    ui.show();
    QTest::keyClicks(edit, QStringLiteral("1234"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(&ui, Qt::Key_Enter);
    sync();
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(ui.isVisible());
}

TEST_F(CheckUi, ConfirmSendsTheCodeForTheSignWidenedId) {
    manager.setEntryMode(2);
    ui.setDeviceId(123456789);
    ui.show();
    // The code travels as text: the leading zeros of "0042" must still be there in the request.
    QTest::keyClicks(edit, QStringLiteral("0042"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(ui.spinner()->isHidden());
    ASSERT_TRUE(waitSent(1));
    EXPECT_EQ((std::vector<Request>{{"control", 123456789, "0042", 0}}), sent());
    // The spinner runs from the confirm until stopLoading, which the test calls itself here.
    ui.stopLoading();
    EXPECT_TRUE(ui.spinner()->isHidden());
}

// The request cannot go out while the service is not connected.
TEST_F(CheckUi, SendFailureShowsTipAndRetryUntilTheNextConfirm) {
    // Goes down before the confirm, so the send fails at once and the dialog shows its retry state
    // without waiting for an answer.
    goOffline();
    ui.setDeviceId(123456789);
    ui.show();
    QTest::keyClicks(edit, QStringLiteral("1234"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(ui.isRetry());
    EXPECT_EQ(QString::fromUtf8("连接超时，请重试"), tips->text());
    EXPECT_FALSE(tips->isHidden());
    EXPECT_EQ(QString::fromUtf8("重试"), ok->text());
    // The failed code is cleared, which also turns the button off until four new digits are typed.
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(ui.spinner()->isHidden());
    goOnline();
    EXPECT_TRUE(sent().empty()) << "nothing went out while down";
    QTest::keyClicks(edit, QStringLiteral("5678"));
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(QString::fromUtf8("确定"), ok->text());
    ASSERT_TRUE(waitSent(1));
    // Just the second code arrives; the first is not sent again after reconnecting.
    EXPECT_EQ((std::vector<Request>{{"control", 123456789, "5678", 0}}), sent());
}

// Leaves the dialog in two ways: by Escape outside a meeting, where the chooser comes back without
// being modal, and by the cancel button in a meeting, where it comes back modal.
TEST_F(CheckUi, EscapeAndCancelBringTheChooserBack) {
    R7StartMeetingUI chooser;
    manager.setR7StartMeetingUi(&chooser);
    ui.show();
    QTest::keyClick(&ui, Qt::Key_Escape);
    EXPECT_FALSE(ui.isVisible());
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_FALSE(chooser.isModal());
    // Hidden again so that the second half can only see it visible if the cancel button brought it
    // back.
    chooser.hide();
    // In a meeting the chooser runs modally; end its loop from inside.
    container.inMeeting = true;
    ui.show();
    bool wasModal = false;
    // Has to be queued before the click, because the click does not return until the chooser's
    // loop ends. The timer fires inside that loop, notes the modal state while it still holds, and
    // rejects the chooser to let the click return.
    QTimer::singleShot(0, &chooser, [&] {
        wasModal = chooser.isModal() && chooser.isVisible();
        chooser.reject();
    });
    QTest::mouseClick(child<QPushButton>(&ui, "cancelBtn"), Qt::LeftButton);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(ui.isVisible());
}

}  // namespace
