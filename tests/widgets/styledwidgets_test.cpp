// VLPushButton, vlWidget and VLTextEdit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QSignalSpy>

#include "widgets/vlpushbutton.h"
#include "widgets/vltextedit.h"
#include "widgets/vlwidget.h"
#include "widgetstyleprobe.h"

TEST(VLPushButton, StateChangesRepolishOnce) {
    // The style is declared before the button and so outlives it: setStyle() does not take
    // ownership.
    PolishCountingStyle style;
    VLPushButton button;
    EXPECT_EQ(button.qssState(), -1);
    EXPECT_TRUE(button.testAttribute(Qt::WA_AlwaysShowToolTips));
    button.setStyle(&style);
    QSignalSpy announced(&button, &VLPushButton::qssStateChanged);
    // Installing a style polishes the button by itself, so the counters are cleared before the
    // states are tried.
    style.reset();

    button.setQssState(0, true);
    EXPECT_EQ(button.qssState(), 0);
    EXPECT_EQ(style.unpolished, 1);
    EXPECT_EQ(style.polished, 1);

    // With true as second argument an unchanged state is skipped, and the property setter behaves
    // the same way.
    button.setQssState(0, true);
    EXPECT_TRUE(button.setProperty("qssState", 0));  // the meta-object road
    EXPECT_EQ(style.polished, 1);

    EXPECT_TRUE(button.setProperty("qssState", 3));
    EXPECT_EQ(button.qssState(), 3);
    EXPECT_EQ(style.polished, 2);

    // With false the button is polished again although the state is still 3. The notify signal
    // stays silent throughout.
    button.setQssState(3, false);
    EXPECT_EQ(style.polished, 3);
    EXPECT_EQ(announced.count(), 0);
}

TEST(VLPushButton, ObjectNameAndStateSelectorApplyAtOnce) {
    VLPushButton button;
    button.setObjectName(QStringLiteral("minBtn"));
    button.setStyleSheet(QStringLiteral("VLPushButton#minBtn[qssState=\"1\"] { color: #ff0000; }"));
    button.ensurePolished();
    // The baseline: the selector asks for state 1, so the rule must not match yet.
    EXPECT_NE(button.palette().color(QPalette::ButtonText), QColor(Qt::red));
    // Qt does not re-evaluate property selectors when a property changes, so the colour turns red
    // here because the setter polishes the button again.
    button.setQssState(1);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(Qt::red));
}

// Four 1-pixel lines in (77, 77, 77) on the outermost pixels, nothing inside.
TEST(VlWidget, PaintsAGreyOnePixelBorder) {
    vlWidget dialog;
    dialog.resize(20, 10);
    const QImage image = dialog.grab().toImage();
    // The size check also makes sure that one image pixel is one widget pixel, which the
    // coordinates below rely on.
    ASSERT_EQ(image.size(), QSize(20, 10));
    const QColor grey(77, 77, 77);
    for (const QPoint p : {QPoint(0, 0), QPoint(0, 5), QPoint(0, 9), QPoint(10, 0), QPoint(19, 0), QPoint(19, 5),
                           QPoint(19, 9), QPoint(10, 9)}) {
        EXPECT_EQ(image.pixelColor(p), grey) << p.x() << "," << p.y();
    }
    // (1, 1) and (18, 8) lie diagonally next to two corners, so a border two pixels thick would be
    // caught.
    for (const QPoint p : {QPoint(1, 1), QPoint(10, 5), QPoint(18, 8)}) {
        EXPECT_NE(image.pixelColor(p), grey) << p.x() << "," << p.y();
    }
}

namespace {
// A preedit text starts or continues a composition. An empty one ends it: cancelled without a
// commit string, accepted with one.
void sendPreedit(QWidget* w, const QString& preedit, const QString& commit = QString()) {
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty()) event.setCommitString(commit);
    QApplication::sendEvent(w, &event);
}
}  // namespace

TEST(VLTextEdit, PlaceholderHiddenWhileComposing) {
    VLTextEdit edit;
    edit.setPlaceholderText(QStringLiteral("E-mail"));

    sendPreedit(&edit, QStringLiteral("ni"));
    EXPECT_TRUE(edit.placeholderText().isEmpty());
    sendPreedit(&edit, QString());  // cancelled
    EXPECT_EQ(edit.placeholderText(), QStringLiteral("E-mail"));

    sendPreedit(&edit, QStringLiteral("ni"));
    sendPreedit(&edit, QString(), QString::fromUtf8("你"));  // committed
    EXPECT_EQ(edit.placeholderText(), QStringLiteral("E-mail"));
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("你"));
}

// A placeholder set past VLTextEdit's own setter gives way to the stored copy
// at the end of the next composition.
TEST(VLTextEdit, StoredPlaceholderWinsAfterComposition) {
    VLTextEdit edit;
    edit.setPlaceholderText(QStringLiteral("stored"));
    // The setter is not virtual in QTextEdit, so calling it through the base type skips the one
    // that stores the copy.
    static_cast<QTextEdit&>(edit).setPlaceholderText(QStringLiteral("bypassed"));
    sendPreedit(&edit, QStringLiteral("a"));
    // The empty preedit ends the composition, and that is when the stored text is put back.
    sendPreedit(&edit, QString());
    EXPECT_EQ(edit.placeholderText(), QStringLiteral("stored"));
}
