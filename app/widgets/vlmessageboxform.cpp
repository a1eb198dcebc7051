/*
 * Builds a fixed-size message dialog in code: title bar, icon with text, and two buttons, stacked
 * as rows of one vertical layout. setupUi() makes each widget a child of the dialog and leaves the
 * pointers in the struct's fields; the caller fills in text, icon and click handling, as none is
 * set here. Run it once per dialog, before the fields are used.
 */
#include "widgets/vlmessageboxform.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariant>

#include "widgets/vllabel.h"
#include "widgets/vlpushbutton.h"
#include "widgets/vltitlebar.h"

void VLMessageBoxForm::setupUi(QDialog* box) {
    box->setObjectName(QStringLiteral("MessageBox"));
    box->setFixedSize(360, 200);

    verticalLayout = new QVBoxLayout(box);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(1, 1, 1, 1);

    titleWidget = new VlTitleBar(box);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    // The box is 360 wide and the layout's margins take 1 pixel on each side, which leaves 358.
    titleWidget->setFixedSize(358, 40);
    verticalLayout->addWidget(titleWidget);
    // This spacer and its twin below the middle row share the spare height, so the row floats
    // between title and buttons.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Made without a parent; addLayout() below hands it to verticalLayout, which then owns it.
    horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(20, 0, 20, 0);
    tipsPictureLabel = new VLLabel(box);
    tipsPictureLabel->setObjectName(QStringLiteral("MessageBox_tipsPictureLabel"));
    tipsPictureLabel->setFixedSize(46, 46);
    horizontalLayout_3->addWidget(tipsPictureLabel);

    horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setContentsMargins(20, 0, 0, 0);
    tipsTextLabel = new QLabel(box);
    tipsTextLabel->setObjectName(QStringLiteral("MessageBox_tipsTextLabel"));
    tipsTextLabel->setMinimumHeight(50);
    tipsTextLabel->setMaximumHeight(150);
    horizontalLayout_4->addWidget(tipsTextLabel);
    horizontalLayout_3->addLayout(horizontalLayout_4);
    verticalLayout->addLayout(horizontalLayout_3);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(10);
    horizontalLayout_5->setContentsMargins(0, 0, 20, 20);
    // Takes the spare width, which keeps the buttons at the right edge.
    horizontalLayout_5->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    yesBtn = new VLPushButton(box);
    yesBtn->setObjectName(QStringLiteral("MessageBox_yesBtn"));
    yesBtn->setFixedSize(80, 30);
    // Set before the button is first polished, so a style sheet selector on it matches without
    // polishing again.
    yesBtn->setProperty("type", QStringLiteral("left"));
    horizontalLayout_5->addWidget(yesBtn);
    noBtn = new VLPushButton(box);
    noBtn->setObjectName(QStringLiteral("MessageBox_noBtn"));
    noBtn->setFixedSize(80, 30);
    noBtn->setProperty("type", QStringLiteral("right"));
    horizontalLayout_5->addWidget(noBtn);
    verticalLayout->addLayout(horizontalLayout_5);
}
