/*
 * Lays out one list row and fills it from a stored kind and device record. The setters change that
 * state and then call updateUi(), which a language change also calls, so the texts can be rebuilt
 * at any time. A new cell starts as an unchecked PC row; the chooser reads the choice back through
 * deviceId().
 */
#include "entry/r7startmeetingcell.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/cvllanguagemanager.h"

R7StartMeetingCell::R7StartMeetingCell(QWidget* parent) : QWidget(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("R7StartMeetingCell"));
    resize(375, 70);
    setMinimumSize(0, 70);
    // Height is fixed at 70 while the width may grow; the chooser copies the row's size into its
    // list item.
    setMaximumSize(16777215, 70);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_ui.verticalLayout = new QVBoxLayout(this);
    m_ui.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_ui.verticalLayout->setSpacing(0);
    m_ui.verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_ui.widget = new QWidget(this);
    m_ui.widget->setObjectName(QStringLiteral("widget"));
    m_ui.deviceIDLabel = new QLabel(m_ui.widget);
    m_ui.deviceIDLabel->setObjectName(QStringLiteral("deviceIDLabel"));
    m_ui.deviceIDLabel->setGeometry(70, 39, 221, 21);
    m_ui.devicePictrueLabel = new QLabel(m_ui.widget);
    m_ui.devicePictrueLabel->setObjectName(QStringLiteral("devicePictrueLabel"));
    m_ui.devicePictrueLabel->setGeometry(15, 14, 40, 40);
    m_ui.deviceNameLabel = new QLabel(m_ui.widget);
    m_ui.deviceNameLabel->setObjectName(QStringLiteral("deviceNameLabel"));
    m_ui.deviceNameLabel->setGeometry(70, 14, 221, 21);
    m_ui.line = new QFrame(m_ui.widget);
    m_ui.line->setObjectName(QStringLiteral("line"));
    m_ui.line->setGeometry(10, 68, 360, 1);
    m_ui.line->setFrameShape(QFrame::HLine);
    m_ui.line->setFrameShadow(QFrame::Sunken);
    m_ui.label_checkImg = new QLabel(m_ui.widget);
    m_ui.label_checkImg->setObjectName(QStringLiteral("label_checkImg"));
    m_ui.label_checkImg->setGeometry(326, 15, 40, 40);
    m_ui.verticalLayout->addWidget(m_ui.widget, 0);
    QMetaObject::connectSlotsByName(this);

    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_ui.label_checkImg->hide();
    // The id must be 0 before the first use, since the cell starts as the PC row.
    clearDeviceInfo();
    updateUi();
    CVLLanguageManager::getInstance()->addListener(this);
}

R7StartMeetingCell::~R7StartMeetingCell() { CVLLanguageManager::getInstance()->removeListener(this); }

void R7StartMeetingCell::setPcDevice() {
    // Kind and record change together: a leftover id would make deviceId() report a device for the
    // PC row.
    m_kind = 0;
    clearDeviceInfo();
    updateUi();
}

void R7StartMeetingCell::setDeviceInfo(R7::R7DeviceInfo info) {
    m_kind = 1;
    m_info = std::move(info);
    updateUi();
}

void R7StartMeetingCell::setChecked(bool checked) { m_ui.label_checkImg->setVisible(checked); }

// Keeps the low 32 bits: 0x100000005 would come out as 5. The chooser offers ids up to 0x7FFFFFFF,
// which pass unchanged and stay positive.
int32_t R7StartMeetingCell::deviceId() const { return static_cast<int32_t>(static_cast<uint32_t>(m_info.r7id)); }

// Resets the id and the ten texts; other fields of the record keep their values.
void R7StartMeetingCell::clearDeviceInfo() {
    m_info.r7id = 0;
    for (std::string* text : {&m_info.name, &m_info.resolution_list, &m_info.resolution, &m_info.info_a, &m_info.info_b,
                              &m_info.info_c, &m_info.ip, &m_info.info_d, &m_info.info_e, &m_info.info_f})
        text->clear();
}

void R7StartMeetingCell::updateUi() {
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    if (m_kind == 0) {
        m_ui.deviceIDLabel->hide();
        m_ui.deviceNameLabel->setText(lang->text(QStringLiteral("VL10239"), QStringLiteral("我的PC")));
    } else if (m_kind == 1) {
        const QString name = QString::fromStdString(m_info.name);
        // The 100-pixel limit applies to the name without its prefix; the tooltip carries the full
        // name.
        const QString shown = QFontMetrics(m_ui.deviceNameLabel->font()).elidedText(name, Qt::ElideRight, 100);
        m_ui.deviceNameLabel->setToolTip(name);
        m_ui.deviceNameLabel->setText(lang->text(QStringLiteral("VL10242"), QStringLiteral("我的设备:")) + shown);
        m_ui.deviceIDLabel->setText(QStringLiteral("ID:") + QString::number(m_info.r7id));
        // Needed when a former PC row becomes a device row, as the PC branch hides this label.
        m_ui.deviceIDLabel->show();
    }
}
