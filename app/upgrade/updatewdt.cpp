/*
 * Shows the running client's version in a fixed-size dialog and lets the user ask for an update
 * check. Accepting closes the dialog, yet onUpgrade keeps running in a nested event loop until
 * singletonReciver emits sgl_checkUpgradeFinish. The check itself comes from the function kept in
 * checkStarter(), or from TopSide when that function is empty. Texts come from the language
 * manager, with which the dialog stays registered until its destructor.
 */
#include "upgrade/updatewdt.h"

#include <QDebug>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "conference/iconfdatacontainer.h"
#include "config/configrecords.h"
#include "config/iconfconfig.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/singletonreciver.h"
#include "shell/topside.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

namespace {
QString vlText(const char* key, const char* text) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(text));
}
// One function shared by all instances of the dialog, built on first use, so it can be set before
// a dialog exists.
std::function<void()>& checkStarter() {
    static std::function<void()> starter;
    return starter;
}
}  // namespace

class updateWdtPrivate {
public:
    updateWdt* q = nullptr;
    QPushButton* cancelBtn = nullptr;
    QPushButton* upgradeBtn = nullptr;
    QLabel* version = nullptr;
};

updateWdt::updateWdt(QWidget* parent) : QDialog(parent), d(std::make_unique<updateWdtPrivate>()) {
    d->q = this;
    setObjectName(QStringLiteral("upgradeWdt"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFixedSize(500, 300);

    m_titleBar = new VlTitleBar(this);
    m_titleBar->setFixedHeight(40);
    m_titleBar->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    m_titleBar->clearHandlers();
    m_titleBar->setExitHandler([this] { return close(); });
    m_titleBar->setMoveWidget(this);

    d->version = new QLabel(this);
    d->version->setObjectName(QStringLiteral("curVersionLbl"));
    d->version->setMinimumHeight(200);
    d->version->setAlignment(Qt::AlignCenter);
    d->upgradeBtn = new QPushButton(this);
    d->upgradeBtn->setObjectName(QStringLiteral("upgradeBtn"));
    d->upgradeBtn->setProperty("type", QStringLiteral("left"));
    d->upgradeBtn->setFixedSize(80, 30);
    d->upgradeBtn->setDefault(true);
    // Covers the main Return key; the keypad's Enter has a key code of its own and is left to
    // QDialog's default-button handling.
    d->upgradeBtn->setShortcut(QKeySequence(Qt::Key_Return));
    d->cancelBtn = new QPushButton(this);
    d->cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    d->cancelBtn->setProperty("type", QStringLiteral("right"));
    d->cancelBtn->setFixedSize(80, 30);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(d->upgradeBtn);
    buttons->addWidget(d->cancelBtn);
    buttons->addSpacing(15);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 15);
    outer->addWidget(m_titleBar);
    outer->addWidget(d->version);
    outer->addLayout(buttons);
    m_titleBar->excludeSiblingButtons();
    d->upgradeBtn->setFocus();

    connect(d->cancelBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(d->upgradeBtn, &QPushButton::clicked, this, &updateWdt::onUpgrade);
    CVLLanguageManager::getInstance()->addListener(this);
    // Fills in the texts for the first time, so it has to follow the creation of the labels, the
    // buttons and the title bar.
    onLanguageChanged();
}

// Without this the manager would go on holding a pointer to a destroyed listener.
updateWdt::~updateWdt() { CVLLanguageManager::getInstance()->removeListener(this); }

QPushButton* updateWdt::upgradeButton() const { return d->upgradeBtn; }
QPushButton* updateWdt::cancelButton() const { return d->cancelBtn; }
QLabel* updateWdt::versionLabel() const { return d->version; }

void updateWdt::setCheckStarter(std::function<void()> starter) { checkStarter() = std::move(starter); }

QString updateWdt::displayVersion(const QString& version) {
    const int dot = version.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? version : version.left(dot);
}

QString updateWdt::currentClientVersion() {
    IConfDataContainer* container = CoreServices::dataContainer();
    IConfConfig* config = container != nullptr ? container->GetConfig() : nullptr;
    // Without a container or a configuration the result is empty, and the label shows only its
    // leading text.
    if (config == nullptr) return QString();
    OldClientConfig client;
    config->ReadClientConfig(client);
    return displayVersion(QString::fromStdU16String(client.Version));
}

void updateWdt::onLanguageChanged() {
    d->cancelBtn->setText(vlText("VL10170", "取消"));
    d->upgradeBtn->setText(vlText("VL10158", "升级"));
    d->version->setText(vlText("VL10223", "当前版本:") + currentClientVersion());
    setWindowTitle(vlText("VL10041", "Velmora升级"));
    if (m_titleBar->titleLabel() != nullptr) m_titleBar->titleLabel()->setText(windowTitle());
}

void updateWdt::showEvent(QShowEvent* event) {
    // Read again at each show, so the label follows a configuration that changed after
    // construction.
    d->version->setText(vlText("VL10223", "当前版本:") + currentClientVersion());
    QDialog::showEvent(event);
}

void updateWdt::onUpgrade() {
    // Only hides the dialog: the constructor does not set WA_DeleteOnClose, so the members stay
    // usable below.
    close();
    QEventLoop loop;
    bool finished = false;
    // Connected before the check starts, because the answer may be emitted from within the
    // starting call itself.
    connect(singletonReciver::getInstance(), &singletonReciver::sgl_checkUpgradeFinish, this,
            [&loop, &finished](bool noNeedUpdate) {
                finished = true;
                // The program's blocking box: the menu's check ends when the
                // user has read the answer.
                if (noNeedUpdate) {
                    TopSide::execMessageBox(vlText("VL10522", "Velmora"), vlText("VL10222", "当前已是最新版本！"),
                                            vlText("VL10372", "确定"));
                }
                TopSide::setTrayIconShown(true);
                loop.quit();
            });
    if (checkStarter()) {
        // Whatever runs here has to lead to sgl_checkUpgradeFinish, since the loop below has no
        // time limit of its own.
        checkStarter()();
    } else {
        TopSide::checkUpgrade();
    }
    qCDebug(lcUpgrade) << "m_upgrade click eventloop exec";
    // A check may end before the loop runs; a quit then would be lost.
    if (!finished) loop.exec();
    // The lambda refers to loop and finished on this stack frame, so it must be gone before the
    // method returns; a later check's signal would otherwise reach dead variables.
    disconnect(singletonReciver::getInstance(), &singletonReciver::sgl_checkUpgradeFinish, this, nullptr);
}
