// The form of the program's message boxes: the title bar, the icon, the text
// and two buttons, set up on a dialog. The style sheet addresses its widgets
// by these object names and by the buttons' "type" property, so the names
// are part of the interface. UI thread.
#pragma once

class QDialog;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class VLLabel;
class VLPushButton;
class VlTitleBar;

struct VLMessageBoxForm {
    // Builds the form on `box`, which owns every widget made here.
    void setupUi(QDialog* box);

    QVBoxLayout* verticalLayout = nullptr;
    VlTitleBar* titleWidget = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    VLLabel* tipsPictureLabel = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QLabel* tipsTextLabel = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    VLPushButton* yesBtn = nullptr;
    VLPushButton* noBtn = nullptr;
};
