// The bases of the meeting's side dialogs and popups: closing a side dialog
// says closed() once and nothing else, the first-show flag, and the popup's
// window flags and the order of its signals.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QSignalSpy>
#include <QTest>

#include "widgets/floatchildui.h"
#include "widgets/meetingsubui.h"

// A plain QDialog answers close() by rejecting, which also emits finished(). The side dialog must
// hide and report closed() alone, so a listener to the other signals never hears of it.
TEST(MeetingSubUiTest, CloseEmitsClosedOnceAndNeverRejected) {
    MeetingSubUI dialog;
    QSignalSpy closed(&dialog, &MeetingSubUI::closed);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(MeetingSubUiTest, FirstShowFlagClearsOnceAndStaysCleared) {
    struct Case {
        const char* name;
        void (*act)(MeetingSubUI&);
    };
    // The two calls that clear the flag; neither lambda captures anything, so both convert to the
    // plain function pointer in Case.
    const Case cases[] = {
        {"clearFirstShow", [](MeetingSubUI& d) { d.clearFirstShow(); }},
        {"showSubUi", [](MeetingSubUI& d) { d.showSubUi(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingSubUI dialog;
        EXPECT_TRUE(dialog.isFirstShow());
        dialog.show();
        dialog.close();
        EXPECT_TRUE(dialog.isFirstShow()) << "closing and showing keep the flag";
        c.act(dialog);
        EXPECT_FALSE(dialog.isFirstShow());
        // Once cleared, none of the ways to show or close the dialog may set the flag again.
        dialog.show();
        dialog.close();
        dialog.showSubUi();
        EXPECT_FALSE(dialog.isFirstShow());
    }
}

TEST(MeetingSubUiTest, ShowSubUiOnAVisibleDialogKeepsItsPlace) {
    MeetingSubUI dialog;
    dialog.move(123, 77);
    dialog.show();
    const QPoint before = dialog.pos();
    // The first showSubUi on a dialog already visible clears the flag but must not move it.
    dialog.showSubUi();
    EXPECT_EQ(dialog.pos(), before);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isFirstShow());
}

TEST(FloatChildUiTest, FlagsAndSignalOrder) {
    FloatChildUi popup;
    // 0x40809 is Qt::Popup (0x9) with the frameless (0x800) and stay-on-top (0x40000) hints.
    EXPECT_EQ(static_cast<int>(popup.windowFlags()), 0x40809);
    EXPECT_TRUE(popup.testAttribute(Qt::WA_AlwaysShowToolTips));
    // Recording the visibility at each signal fixes the order: signalShow comes before the popup
    // appears (false), signalHide while it is still on screen (true).
    std::vector<std::pair<std::string, bool>> seen;
    QObject::connect(&popup, &FloatChildUi::signalShow, [&] { seen.push_back({"show", popup.isVisible()}); });
    QObject::connect(&popup, &FloatChildUi::signalHide, [&] { seen.push_back({"hide", popup.isVisible()}); });
    popup.showPopup();
    EXPECT_TRUE(popup.isVisible());
    popup.showPopup();  // again while visible: announced again
    popup.hidePopup();
    EXPECT_FALSE(popup.isVisible());
    const std::vector<std::pair<std::string, bool>> expected = {{"show", false}, {"show", true}, {"hide", true}};
    EXPECT_EQ(seen, expected);
    // Hidden some other way: no signal.
    popup.showPopup();
    // Drops the "show" just recorded, so only what hide() causes is left.
    seen.clear();
    popup.hide();
    EXPECT_TRUE(seen.empty());
}
