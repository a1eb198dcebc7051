/*
 * Collects four digits and sends them with the device id to R7BizService::getR7Control. The answer
 * does not come back here: R7StartMeetingUI receives it and calls stopLoading(), then either
 * closes this dialog or fills it again through resetInput() or showTip(). setDeviceId() has to run
 * before a confirm, because the stored id goes into the request. Clearing or editing the field
 * runs onTextChanged(), which wipes the tip, so the order of clearing and setting a tip matters
 * throughout.
 */
#include "entry/r7checkui.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegExpValidator>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "devices/r7appcontext.h"
#include "devices/r7bizservice.h"
#include "entry/r7windowflags.h"
#include "shell/cvllanguagemanager.h"
#include "shell/meetingcontroller.h"
#include "widgets/vllabel.h"
#include "widgets/vlloadingwidget.h"
#include "widgets/vltitlebar.h"

namespace {
QString tr7(const char* key, const char* def) {
    return CVLLanguageManager::getInstance()->text(QLatin1String(key), QString::fromUtf8(def));
}
}  // namespace

R7CheckUI::R7CheckUI(QWidget* parent) : QDialog(parent) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("R7CheckUI"));
    resize(360, 200);
    m_ui.label = new QLabel(this);
    m_ui.label->setObjectName(QStringLiteral("label"));
    // As wide as the field: the English device-number line needs it.
    m_ui.label->setGeometry(18, 46, 321, 30);
    m_ui.label->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
    m_ui.confirmBtn = new QPushButton(this);
    m_ui.confirmBtn->setObjectName(QStringLiteral("confirmBtn"));
    m_ui.confirmBtn->setGeometry(168, 162, 80, 30);
    m_ui.confirmBtn->setProperty("type", QStringLiteral("left"));
    m_ui.cancelBtn = new QPushButton(this);
    m_ui.cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_ui.cancelBtn->setGeometry(258, 162, 80, 30);
    m_ui.cancelBtn->setProperty("type", QStringLiteral("right"));
    m_ui.titileWidget = new VlTitleBar(this, true);
    m_ui.titileWidget->setObjectName(QStringLiteral("titileWidget"));
    m_ui.titileWidget->setGeometry(1, 1, 358, 38);
    m_ui.lineEdit = new QLineEdit(this);
    m_ui.lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_ui.lineEdit->setGeometry(18, 84, 321, 30);
    m_ui.lineEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_ui.labelTips = new QLabel(this);
    m_ui.labelTips->setObjectName(QStringLiteral("labelTips"));
    m_ui.labelTips->setGeometry(18, 125, 321, 30);
    m_ui.labelTips->setWordWrap(true);
    // Plain buttons: Return in the field must not send the code.
    m_ui.confirmBtn->setAutoDefault(false);
    m_ui.cancelBtn->setAutoDefault(false);

    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(R7WindowFlags::dialogFlags());
    setWindowModality(Qt::WindowModal);
    m_ui.titileWidget->excludeSiblingButtons();
    m_ui.titileWidget->clearHandlers();
    m_ui.titileWidget->setVisibleItems(19);
    // The title bar's exit takes the cancel path, so the device chooser comes back as it does with
    // the button.
    m_ui.titileWidget->setExitHandler([this] {
        onCancelBtnClicked();
        return true;
    });
    // Zero digits must stay acceptable to the pattern, or the field could not be emptied; letters
    // are refused while typing.
    m_ui.lineEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]{0,4}")), this));
    m_ui.lineEdit->setMaxLength(4);
    // Lets eventFilter() see the field's mouse and key events before the field does.
    m_ui.lineEdit->installEventFilter(this);
    m_ui.lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_ui.confirmBtn->setEnabled(false);
    m_pSpinner = new VLLoadingWidget(this, true, false);
    connect(m_ui.lineEdit, &QLineEdit::textChanged, this, &R7CheckUI::onTextChanged);
    connect(m_ui.confirmBtn, &QPushButton::clicked, this, &R7CheckUI::onConfirmBtnClicked);
    connect(m_ui.cancelBtn, &QPushButton::clicked, this, &R7CheckUI::onCancelBtnClicked);
    // Fills all texts once by hand; the listener registered next brings later language changes.
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// Without this the language manager would keep a pointer to a destroyed dialog.
R7CheckUI::~R7CheckUI() { CVLLanguageManager::getInstance()->removeListener(this); }

void R7CheckUI::setDeviceId(int32_t id) {
    m_deviceId = id;
    m_ui.label->setText(tr7("VL10530", "Bramble设备号: ") + formattedDeviceId());
}

QString R7CheckUI::formattedDeviceId() const {
    // 0 means no device has been set, so the label shows its caption alone.
    if (m_deviceId == 0) return QString();
    const QString s = QString::number(m_deviceId);
    return s.left(3) + QLatin1Char('-') + s.mid(3, 3) + QLatin1Char('-') + s.right(3);
}

// Prepares the first prompt for a device. clear() comes first because it can run onTextChanged(),
// which hides the tip label that show() then brings back.
void R7CheckUI::resetInput() {
    m_ui.lineEdit->clear();
    m_ui.labelTips->setText(QString());
    m_ui.labelTips->show();
    m_retry = false;
    updateConfirmText();
}

// The field is cleared before the tip is set: the other way round, onTextChanged() would wipe the
// new tip at once. m_tipText keeps a copy for onLanguageChanged().
void R7CheckUI::showTip(const QString& tip) {
    m_ui.lineEdit->clear();
    m_tipText = tip;
    m_ui.labelTips->setText(tip);
    m_ui.labelTips->show();
}

void R7CheckUI::stopLoading() { m_pSpinner->stop(); }

void R7CheckUI::onTextChanged(QString text) {
    // The validator and the length limit make this exactly four digits: "123" leaves the button
    // disabled, "1234" enables it.
    m_ui.confirmBtn->setEnabled(text.size() >= 4);
    m_ui.labelTips->clear();
    m_ui.labelTips->hide();
}

// Sends the request again, this time with the code. After a successful send the spinner keeps
// turning until the chooser gets the answer and calls stopLoading(); a failed send is dealt with
// here.
void R7CheckUI::onConfirmBtnClicked() {
    m_retry = false;
    updateConfirmText();
    m_pSpinner->start();
    uint64_t userId = 0;
    MeetingController* manager = R7AppContext::meetingManager();
    IConfDataContainer* container = R7AppContext::dataContainer();
    // The user id stays 0 unless the entry mode is 1 and the user manager can be reached; the
    // chooser's first request follows the same rule.
    if (manager && manager->entryMode() == 1 && container && container->GetUserManager())
        userId = container->GetUserManager()->GetLocalUserID();
    const uint64_t id = static_cast<uint64_t>(static_cast<int64_t>(m_deviceId));
    if (R7::R7BizService::getInstance()->getR7Control(id, false, m_ui.lineEdit->text(), userId)) return;
    m_pSpinner->stop();
    // showTip() also empties the field, which disables the confirm button, so the retry needs the
    // code typed again.
    showTip(tr7("VL10531", "连接超时，请重试"));
    // Has to be set before updateConfirmText(), which picks the caption from it.
    m_retry = true;
    updateConfirmText();
}

// Closes this dialog and brings the chooser back. The chooser's showEvent() drops the awaited
// device id, so a control answer that arrives late is ignored there.
void R7CheckUI::onCancelBtnClicked() {
    close();
    MeetingController* manager = R7AppContext::meetingManager();
    if (!manager) return;
    auto* chooser = qobject_cast<QDialog*>(manager->getR7StartMeetingUi());
    if (!chooser) return;
    IConfDataContainer* container = R7AppContext::dataContainer();
    // During a meeting the chooser runs modally and exec() returns when it is closed; otherwise
    // show() returns at once.
    if (container && container->IsInMeeting())
        chooser->exec();
    else
        chooser->show();
}

// Wipes the tip on a click and swallows pasting by shortcut and by middle button. Returning true
// keeps the event from the field; everything else goes on to QDialog.
bool R7CheckUI::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui.lineEdit) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                m_ui.labelTips->clear();
                m_ui.labelTips->hide();
                break;
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                // On X11 the release of the middle button is what pastes the selection.
                if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape has to bring the chooser back, which QDialog's own reject would not do. Other keys are
// not handed to QDialog, so Return cannot press a default button through it.
void R7CheckUI::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        onCancelBtnClicked();
    }
}

// The code is typed at once, without a click into the field first.
void R7CheckUI::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_ui.lineEdit->setFocus(Qt::OtherFocusReason);
}

void R7CheckUI::updateConfirmText() {
    m_ui.confirmBtn->setText(m_retry ? tr7("VL10544", "重试") : tr7("VL10372", "确定"));
}

void R7CheckUI::onLanguageChanged() {
    const QString title = tr7("VL10528", "Bramble校验码");
    setWindowTitle(title);
    m_ui.titileWidget->titleLabel()->setText(title);
    m_ui.lineEdit->setPlaceholderText(tr7("VL10529", "请输入四位数字校验码"));
    m_ui.label->setText(tr7("VL10530", "Bramble设备号: ") + formattedDeviceId());
    m_ui.labelTips->setText(m_tipText);
    m_ui.confirmBtn->setText(tr7("VL10372", "确定"));
    m_ui.cancelBtn->setText(tr7("VL10170", "取消"));
    // Comes last so that a pending retry keeps its caption instead of the plain one set above.
    updateConfirmText();
}
