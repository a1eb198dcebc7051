/*
 * Builds the meeting window's widget tree in one pass and keeps plain pointers to its parts for
 * the window code to use. setupUi nests the title bar, content area and bottom bar inside a
 * container that fills the window, then lets retranslateUi blank the texts and connects slots by
 * object name. The two helpers give the bottom bar's buttons and sections their shared setup.
 * Parents and layouts own what is created here, so the members are borrowed pointers that dangle
 * once the window is destroyed.
 */
#include "meeting/meetinguiform.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariant>

#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

namespace {

const char kType[] = "type";
const char kToolWidgetBtn[] = "toolWidgetBtn";

// Creates the button as a child of its section at a hand-set position; no layout manages it, so a
// new or wider button means recomputing its neighbours' rectangles. The "type" property gives
// style sheets one selector that matches the whole group.
template <typename Button>
Button* bottomButton(QWidget* parent, const char* name, const QRect& geometry) {
    auto* b = new Button(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setProperty(kType, QString::fromLatin1(kToolWidgetBtn));
    return b;
}

// The Fixed policy keeps the section at its minimum size, which the caller must set, because the
// section has no layout to supply a size hint.
QWidget* fixedPart(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return w;
}

}  // namespace

void Ui_MeetingUI::setupUi(QWidget* MeetingUI) {
    if (MeetingUI->objectName().isEmpty()) MeetingUI->setObjectName(QStringLiteral("MeetingUI"));
    MeetingUI->resize(904, 645);
    MeetingUI->setStyleSheet(QString());

    verticalLayout_2 = new QVBoxLayout(MeetingUI);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    meetingUIContainer = new QWidget(MeetingUI);
    meetingUIContainer->setObjectName(QStringLiteral("meetingUIContainer"));
    verticalLayout = new QVBoxLayout(meetingUIContainer);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    titleWidget = new VlTitleBar(meetingUIContainer, true);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleWidget->setMinimumSize(0, 35);
    // The bar lays out its own items; this row stays empty inside it.
    horizontalLayout_7 = new QHBoxLayout;
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(0);
    horizontalLayout_7->setContentsMargins(0, 0, 0, 0);
    if (titleWidget->layout()) titleWidget->layout()->addItem(horizontalLayout_7);
    verticalLayout->addWidget(titleWidget);

    stackedWidget = new QWidget(meetingUIContainer);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Scoped to the widget itself: a sheet without a selector would hand the
    // picture down to every tile and label inside it.
    stackedWidget->setStyleSheet(QStringLiteral(
        "QWidget#stackedWidget { background-image: url(:/new/prefix1/image/skin/VideoDefaultBackground.png); }"));
    // A plain QWidget has no currentIndex, so this stores a dynamic property and switches no
    // pages.
    stackedWidget->setProperty("currentIndex", 0);
    verticalLayout->addWidget(stackedWidget);

    toolWidget = new QWidget(meetingUIContainer);
    toolWidget->setObjectName(QStringLiteral("toolWidget"));
    toolWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    toolWidget->setMinimumSize(0, 58);
    horizontalLayout_6 = new QHBoxLayout(toolWidget);
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    horizontalLayout_6->setSpacing(0);
    horizontalLayout_6->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(0);

    toolWidgetLeft = fixedPart(toolWidget, "toolWidgetLeft");
    toolWidgetLeft->setMinimumSize(220, 58);
    // The rectangles butt against each other: camera spans x 20 to 60, its arrow 60 to 90, audio
    // 90 to 130 and its arrow 130 to 160, inside a section 220 wide.
    cameraBtn = bottomButton<VLPushButton>(toolWidgetLeft, "cameraBtn", QRect(20, 7, 40, 40));
    cameraArrowBtn = bottomButton<QPushButton>(toolWidgetLeft, "cameraArrowBtn", QRect(60, 7, 30, 40));
    audioBtn = bottomButton<VLPushButton>(toolWidgetLeft, "audioBtn", QRect(90, 7, 40, 40));
    audioArrowBtn = bottomButton<QPushButton>(toolWidgetLeft, "audioArrowBtn", QRect(130, 7, 30, 40));
    horizontalLayout_5->addWidget(toolWidgetLeft);

    // This spacer and its twin share the spare width equally, and the side sections are both 220
    // wide, so the centre stays centred. At 904 pixels, 904 - 220 - 295 - 220 leaves 169 to split.
    horizontalSpacer = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_5->addItem(horizontalSpacer);

    toolWidgetCenter = fixedPart(toolWidget, "toolWidgetCenter");
    toolWidgetCenter->setMinimumSize(295, 58);
    toolWidgetCenter->setMaximumSize(295, 58);
    toolWidgetCenter->setStyleSheet(QString());
    horizontalLayout_5->addWidget(toolWidgetCenter);

    horizontalSpacer_2 = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_5->addItem(horizontalSpacer_2);

    toolWidgetRight = fixedPart(toolWidget, "toolWidgetRight");
    toolWidgetRight->setMinimumSize(220, 58);
    moreBtn = bottomButton<QPushButton>(toolWidgetRight, "moreBtn", QRect(100, 7, 40, 40));
    shutdownBtn = bottomButton<QPushButton>(toolWidgetRight, "shutdownBtn", QRect(154, 7, 40, 40));
    horizontalLayout_5->addWidget(toolWidgetRight);

    horizontalLayout_6->addLayout(horizontalLayout_5);
    verticalLayout->addWidget(toolWidget);
    verticalLayout_2->addWidget(meetingUIContainer);

    // Both calls must come last: retranslateUi dereferences the buttons without checks, and
    // connectSlotsByName finds children by the object names set above.
    retranslateUi(MeetingUI);
    QMetaObject::connectSlotsByName(MeetingUI);
}

void Ui_MeetingUI::retranslateUi(QWidget* MeetingUI) {
    MeetingUI->setWindowTitle(QString());
    cameraBtn->setToolTip(QString());
    cameraBtn->setText(QString());
    cameraArrowBtn->setToolTip(QString());
    cameraArrowBtn->setText(QString());
    audioBtn->setToolTip(QString());
    audioBtn->setText(QString());
    audioArrowBtn->setText(QString());
    moreBtn->setToolTip(QString());
    moreBtn->setText(QString());
    shutdownBtn->setToolTip(QString());
    shutdownBtn->setText(QString());
}
