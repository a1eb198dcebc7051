// Ui_MeetingUI: the widget tree of the meeting window: title bar, content
// area and bottom bar with the camera, microphone, More and End buttons.
// Built in code; the widgets belong to the window once setupUi has run.
//
// Thread: the UI thread.
#pragma once

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;
class VLPushButton;
class VlTitleBar;

class Ui_MeetingUI {
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* meetingUIContainer = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    VlTitleBar* titleWidget = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QWidget* stackedWidget = nullptr;
    QWidget* toolWidget = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QWidget* toolWidgetLeft = nullptr;
    VLPushButton* cameraBtn = nullptr;
    QPushButton* cameraArrowBtn = nullptr;
    VLPushButton* audioBtn = nullptr;
    QPushButton* audioArrowBtn = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QWidget* toolWidgetCenter = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QWidget* toolWidgetRight = nullptr;
    QPushButton* moreBtn = nullptr;
    QPushButton* shutdownBtn = nullptr;

    void setupUi(QWidget* MeetingUI);
    // The form's own texts, all empty: the window sets its texts by key.
    void retranslateUi(QWidget* MeetingUI);
};
