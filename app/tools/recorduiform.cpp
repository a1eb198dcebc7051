/*
 * Creates the recording bar's widgets and leaves them in the form's fields for the bar to connect
 * and label. The widgets belong to the bar through Qt's parent links, not to the form.
 */
#include "tools/recorduiform.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

void Ui_RecordUi::setupUi(QWidget* bar) {
    if (bar->objectName().isEmpty()) bar->setObjectName(QStringLiteral("RecordUi"));
    bar->resize(72, 62);
    verticalLayout = new QVBoxLayout(bar);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(bar);
    widget->setObjectName(QStringLiteral("widget"));
    btnPauseRecord = new QPushButton(widget);
    btnPauseRecord->setObjectName(QStringLiteral("btnPauseRecord"));
    // The buttons are placed by hand, with a 1 pixel edge: 1 + 30 + 30 + 1 gives the bar's height
    // of 62, and 1 + 70 + 1 its width of 72.
    btnPauseRecord->setGeometry(1, 1, 70, 30);
    btnPauseRecord->setMinimumSize(0, 0);
    btnPauseRecord->setMaximumSize(16777215, 35);
    btnStopRecord = new QPushButton(widget);
    btnStopRecord->setObjectName(QStringLiteral("btnStopRecord"));
    btnStopRecord->setGeometry(1, 31, 70, 30);
    btnStopRecord->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    btnStopRecord->setMinimumSize(0, 0);
    btnStopRecord->setMaximumSize(16777215, 35);
    verticalLayout->addWidget(widget);
}
