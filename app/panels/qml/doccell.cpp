/*
 * Builds the fixed-size row widget of one document and keeps what its delete action needs. The
 * constructor creates the icon, the labels and the action, then calls retranslate, which writes
 * the time and the action's wording, and joins the language manager's listeners last. The setters
 * for visible data write straight into the labels, while the GUID and the DocImpl pointer are only
 * stored until askDelete uses them. A confirmed deletion goes to DocImpl first and then out as
 * cellDeleted, carrying the GUID's text.
 */
#include "panels/qml/doccell.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include "panels/qml/docimpl.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "widgets/messageboxmanage.h"

namespace {

constexpr int kTitleWidth = 190;

// With no language manager the caller's fallback is returned, so the cell has wording in that case
// too.
QString text(const char* key, const QString& fallback) {
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    return lan ? lan->text(QString::fromLatin1(key), fallback) : fallback;
}

}  // namespace

// The labels and the action sit in the cell's QObject tree, so Qt deletes them with the cell.
// docImpl is only borrowed: the cell never deletes it, and it may be null.
class DocCellPrivate {
public:
    explicit DocCellPrivate(DocCell* q) : q(q) {}

    DocCell* q;
    int64_t uploadTime = 0;
    DocImpl* docImpl = nullptr;
    GUID guid{};
    // Starting at -1 makes the first setQssState call with 0 or more count as a change, so the
    // style is applied then.
    int qssState = -1;
    QAction* deleteAction = nullptr;
    QLabel* icon = nullptr;
    QLabel* title = nullptr;
    QLabel* size = nullptr;
    QLabel* time = nullptr;
};

DocCell::DocCell(QWidget* parent) : FilterListCell(parent), d(std::make_unique<DocCellPrivate>(this)) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("DocCell"));
    setFixedSize(320, 90);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("horizontalLayoutWidget_2"));
    container->setGeometry(0, 0, 321, 91);
    auto* row = new QHBoxLayout(container);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setContentsMargins(15, 10, 10, 10);
    auto* iconColumn = new QVBoxLayout;
    iconColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    d->icon = new QLabel(container);
    d->icon->setObjectName(QStringLiteral("DocCell_imageLabel"));
    iconColumn->addWidget(d->icon);
    // The expanding spacer takes the spare height of the column and so holds the icon at the top.
    iconColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(iconColumn);
    auto* textColumn = new QVBoxLayout;
    textColumn->setObjectName(QStringLiteral("verticalLayout"));
    d->title = new QLabel(container);
    d->title->setObjectName(QStringLiteral("DocCell_titleLabel"));
    d->size = new QLabel(container);
    d->size->setObjectName(QStringLiteral("DocCell_memeryLabel"));
    d->time = new QLabel(container);
    d->time->setObjectName(QStringLiteral("DocCell_timeLabel"));
    // Names come from other participants: shown as written, never as markup.
    for (QLabel* label : {d->title, d->size, d->time}) {
        label->setTextFormat(Qt::PlainText);
        textColumn->addWidget(label);
    }
    row->addLayout(textColumn);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    d->deleteAction = new QAction(this);
    addMenuAction(d->deleteAction);
    connect(d->deleteAction, &QAction::triggered, this, &DocCell::askDelete, Qt::DirectConnection);
    // Must follow the creation of the time label and the action, because it writes to both.
    retranslate();
    if (CVLLanguageManager* lan = CVLLanguageManager::getInstance()) lan->addListener(this);
}

DocCell::~DocCell() {
    // The manager holds a pointer to this cell from the constructor on and must not call it after
    // destruction.
    if (CVLLanguageManager* lan = CVLLanguageManager::getInstance()) lan->removeListener(this);
}

// The icon follows the text after the last dot: "plan.v2.pdf" looks up "pdf". A title without a
// dot leaves the current icon in place.
void DocCell::setTitle(const QString& title) {
    d->title->setText(d->title->fontMetrics().elidedText(title, Qt::ElideRight, kTitleWidth));
    d->title->setToolTip(title);
    const int dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) d->icon->setPixmap(iconForSuffix(title.mid(dot + 1)));
}

// Keeps the 64-bit value for uploadTime() and retranslate, and hands the formatters unsigned
// 32-bit seconds.
void DocCell::setUploadTime(int64_t uploadTime) {
    d->uploadTime = uploadTime;
    const auto seconds = static_cast<unsigned int>(uploadTime);
    d->time->setText(GuiCommon::dateText(seconds) + QLatin1Char(' ') + GuiCommon::timeText(seconds));
}

int64_t DocCell::uploadTime() const { return d->uploadTime; }
void DocCell::setSizeText(const QString& text) { d->size->setText(text); }
void DocCell::setGuid(GUID guid) { d->guid = guid; }
GUID DocCell::guid() const { return d->guid; }
void DocCell::setDocImpl(DocImpl* docImpl) { d->docImpl = docImpl; }
int DocCell::qssState() const { return d->qssState; }

void DocCell::setQssState(int state) {
    if (d->qssState == state) return;
    d->qssState = state;
    // Qt evaluates style sheet selectors on a property when a widget is polished, so a new
    // qssState shows only after this unpolish and polish.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

QLabel* DocCell::iconLabel() const { return d->icon; }
QLabel* DocCell::titleLabel() const { return d->title; }
QLabel* DocCell::sizeLabel() const { return d->size; }
QLabel* DocCell::timeLabel() const { return d->time; }
QAction* DocCell::deleteAction() const { return d->deleteAction; }

QPixmap DocCell::iconForSuffix(const QString& suffix) {
    // The cache lives as long as the process and is keyed by the suffix as written, so "PDF" and
    // "pdf" get separate entries.
    static QHash<QString, QPixmap> icons;
    const auto it = icons.constFind(suffix);
    if (it != icons.constEnd()) return it.value();
    // The type comes from the name alone: nothing is read or written.
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + suffix, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    // The fallback runs from the exact type to its general family and then to plain text. If the
    // theme has none of them, the empty pixmap is cached as well.
    if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    const QPixmap pixmap = icon.pixmap(QSize(30, 40), QIcon::Disabled, QIcon::Off);
    icons.insert(suffix, pixmap);
    return pixmap;
}

void DocCell::askDelete() {
    MessageBoxInfo info;
    info.id = 5;
    info.parent = parentWidget();
    info.title = text("VL10522", QStringLiteral("Velmora"));
    info.text = text("VL10287", QStringLiteral("是否删除选中文件"));
    info.focusButton = 0;
    // The cell can be destroyed while the question is open. The QPointer then turns null and the
    // reply is dropped.
    QPointer<DocCell> self(this);
    info.callback = [self](MessageBoxReply reply) {
        if (!self || reply != MessageBoxReplyYes) return;
        // Without a DocImpl no deletion is requested, yet cellDeleted is still emitted.
        if (self->d->docImpl != nullptr) self->d->docImpl->deleteFile(self->d->guid);
        emit self->cellDeleted(GuiCommon::guidToString(self->d->guid));
    };
    MessageboxManage::getInstance()->showQuestion(info);
}

void DocCell::retranslate() {
    // Setting the stored time again makes the helpers format the date anew after a language
    // change.
    setUploadTime(d->uploadTime);
    d->deleteAction->setText(text("VL10150", QStringLiteral("删除文档")));
}
