/*
 * Shows the meeting's documents in a filterable list and runs uploads from this window. An upload
 * goes from the chosen path through prepareUpload and startUpload to a progress dialog, which is
 * made for the first upload and then reused. When the upload finishes, the window emits the
 * service's own addFile, so the sender's document takes the same way into the list as one reported
 * by the server. The pending task and its awaiting flag link the start of an upload to that
 * moment. The window also places itself beside another widget and takes the progress dialog along
 * when it is hidden or shown.
 */
#include "panels/qml/meetingdocsui.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "panels/qml/docimpl.h"
#include "panels/qml/doclistdelegate.h"
#include "panels/qml/docuploadui.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/meetingscreens.h"
#include "widgets/filterlistview.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

namespace {

QString text(const char* key, const QString& fallback) {
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    return lan ? lan->text(QString::fromLatin1(key), fallback) : fallback;
}

constexpr int kWidth = 360;
constexpr int kHeight = 480;
constexpr int kGap = 8;

}  // namespace

class MeetingDocsUIPrivate {
public:
    // Not owned, and may be null: the window then still opens, but uploads nothing.
    DocImpl* docs = nullptr;
    VlTitleBar* titleBar = nullptr;
    QLineEdit* filter = nullptr;
    FilterListView* list = nullptr;
    QPushButton* upload = nullptr;
    // Owned here, while the view that uses it is a child widget. That is why the destructor has to
    // order the two by hand.
    std::unique_ptr<DocListDelegate> delegate;
    std::unique_ptr<DocUploadUI> dialog;
    std::function<QString(QWidget*)> chooser;
    // The upload under way: the server tells the others of a saved document
    // but not its sender, whose list takes it when the upload finishes.
    DocUploadTask pending;
    // True while a started upload has neither finished nor failed. It keeps a finish that belongs
    // to no pending upload from adding a row.
    bool awaiting = false;
};

MeetingDocsUI::MeetingDocsUI(DocImpl* docs, QWidget* parent)
    : QWidget(parent), d(std::make_unique<MeetingDocsUIPrivate>()) {
    d->docs = docs;
    setObjectName(QStringLiteral("MeetingDocsUI"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Qt::Window makes this a window of its own even when it has a parent.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setFixedSize(kWidth, kHeight);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->setContentsMargins(0, 0, 0, 12);
    d->titleBar = new VlTitleBar(this);
    d->titleBar->setObjectName(QStringLiteral("titleWidget"));
    d->titleBar->setFixedHeight(40);
    d->titleBar->excludeSiblingButtons();
    d->titleBar->clearHandlers();
    d->titleBar->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    d->titleBar->setExitHandler([this] { return close(); });
    column->addWidget(d->titleBar);

    d->filter = new QLineEdit(this);
    d->filter->setObjectName(QStringLiteral("docFilter"));
    d->filter->setClearButtonEnabled(true);
    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(12, 0, 12, 0);
    filterRow->addWidget(d->filter);
    column->addLayout(filterRow);

    d->delegate = std::make_unique<DocListDelegate>();
    // The service must be set before connectDocImpl(), which returns without connecting when there
    // is none.
    d->delegate->setDocImpl(docs);
    d->delegate->connectDocImpl();
    d->list = new FilterListView(this);
    d->list->setObjectName(QStringLiteral("docList"));
    d->list->setDelegate(d->delegate.get());
    column->addWidget(d->list, 1);
    connect(d->filter, &QLineEdit::textChanged, d->delegate.get(), &FilterListDelegate::filterItem);

    d->upload = new QPushButton(this);
    d->upload->setObjectName(QStringLiteral("docUploadBtn"));
    d->upload->setMinimumSize(120, 30);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(d->upload);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    connect(d->upload, &QPushButton::clicked, this, &MeetingDocsUI::uploadDocument);

    if (docs) {
        connect(docs, &DocImpl::onFinish, this, [this] {
            if (!d->awaiting) return;
            d->awaiting = false;
            const WFILELISTITEM& item = d->pending.item;
            // Joins the two name fields of the entry: "plan" and "pdf" become "plan.pdf". The
            // numbers are the widths of the fields in UTF-16 units, so an unterminated field is
            // not read past its end.
            const QString title = DocImpl::fieldText(item.FileDisplayName, 64) + QLatin1Char('.') +
                                  DocImpl::fieldText(item.FileExName, 16);
            // The time is this machine's clock at the finish. The row carries the entry's GUID, so
            // if the same document is reported again, that row is updated and no second one
            // appears.
            emit d->docs->addFile(title, static_cast<time_t>(QDateTime::currentSecsSinceEpoch()),
                                  GuiCommon::fileSizeText(item.FileSize), item.Guid);
        });
        connect(docs, &DocImpl::onFail, this, [this] { d->awaiting = false; });
    }

    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

// The view is deleted by hand because Qt would delete child widgets in the base destructor, which
// runs after d and the delegate in it are gone. The dialog has no parent, so it is freed through
// its unique_ptr.
MeetingDocsUI::~MeetingDocsUI() {
    CVLLanguageManager::getInstance()->removeListener(this);
    // The rows' cells live in the view: the view goes before its delegate.
    delete d->list;
    d->list = nullptr;
    d->dialog.reset();
}

void MeetingDocsUI::onLanguageChanged() {
    const QString title = text("VL90862", QStringLiteral("会议文档"));
    setWindowTitle(title);
    d->titleBar->titleLabel()->setText(title);
    d->filter->setPlaceholderText(text("VL90863", QStringLiteral("按名称查找")));
    d->upload->setText(text("VL10051", QStringLiteral("上传文档")));
}

// Tries the right of the anchor, then the left. QRect::right() is the last pixel inside, hence the
// + 1. On a screen 1920 wide with a window 360 wide, an anchor at 100 that is 400 wide gives 499 +
// 1 + 8 = 508. An anchor at 1400 of the same width would give 1808, which does not fit, so x
// becomes 1400 - 8 - 360 = 1032.
QPoint MeetingDocsUI::besidePosition(const QRect& anchor, const QSize& size, const QRect& screen) {
    int x = anchor.right() + 1 + kGap;
    if (x + size.width() > screen.right() + 1) x = anchor.left() - kGap - size.width();
    // Neither side has room: over the anchor's right edge, on the screen.
    if (x < screen.left()) x = std::max(screen.left(), screen.right() + 1 - size.width());
    // Aligns the tops, but moves up when the bottom would leave the screen: with a height of 480
    // on a screen 1080 high, a top of 700 becomes 600. The screen's top is applied last, so a
    // window taller than the screen keeps its title bar in view.
    int y = std::min(anchor.top(), screen.bottom() + 1 - size.height());
    y = std::max(y, screen.top());
    return {x, y};
}

void MeetingDocsUI::showBeside(const QWidget* anchor) {
    const QRect primary = MeetingScreens::availableGeometry();
    if (anchor && anchor->isVisible()) {
        // The position is taken in global coordinates, since the anchor may be a child of another
        // window.
        const QRect frame(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        // The anchor's screen: the primary one's work area, another's whole.
        QRect screen = primary;
        // The centre of the anchor decides, so an anchor lying across two screens counts for the
        // one that holds its middle.
        for (int i = 0; i < MeetingScreens::count(); ++i) {
            if (i != MeetingScreens::primaryIndex() && MeetingScreens::geometry(i).contains(frame.center()))
                screen = MeetingScreens::geometry(i);
        }
        move(besidePosition(frame, size(), screen));
    } else {
        // Without a visible anchor the window goes to the middle of the primary work area.
        move(primary.center() - QPoint(width() / 2, height() / 2));
    }
    // show() does nothing for a window that is already visible, so raise() and activateWindow()
    // bring it to the front.
    show();
    raise();
    activateWindow();
}

void MeetingDocsUI::hideEvent(QHideEvent* event) {
    // An upload goes on without its progress box on screen; a finished or
    // failed one has nothing more to show.
    if (d->dialog) d->dialog->hide();
    QWidget::hideEvent(event);
}

void MeetingDocsUI::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Brings back the dialog that hideEvent put away, but just for an upload still running. It is
    // centred again because this window may have moved meanwhile.
    if (d->dialog && d->dialog->uploadState() == DocUploadUI::Uploading) {
        const QRect frame(mapToGlobal(QPoint(0, 0)), size());
        d->dialog->move(frame.center() - QPoint(d->dialog->width() / 2, d->dialog->height() / 2));
        d->dialog->show();
        d->dialog->raise();
    }
}

// A chooser set here replaces the file dialog and returns the path, or an empty string for no
// choice. Passing an empty function brings the file dialog back.
void MeetingDocsUI::setFileChooser(std::function<QString(QWidget*)> chooser) { d->chooser = std::move(chooser); }

void MeetingDocsUI::uploadDocument() {
    if (d->dialog && d->dialog->uploadState() == DocUploadUI::Uploading) {
        // One upload at a time: the running one comes forward.
        d->dialog->show();
        d->dialog->raise();
        d->dialog->activateWindow();
        return;
    }
    const QString path =
        d->chooser ? d->chooser(this)
                   : QFileDialog::getOpenFileName(this, text("VL10051", QStringLiteral("上传文档")),
                                                  QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // An empty path means that the user chose nothing.
    if (path.isEmpty() || !d->docs) return;
    DocUploadTask task;
    // A refusal (room full, name too long) has told the user already.
    if (!d->docs->prepareUpload(path, &task)) return;
    if (!d->dialog) {
        // A window of its own: the dialog's frameless flags would make it a
        // child painted inside this window.
        d->dialog = std::make_unique<DocUploadUI>();
        // These connections are made once, together with the dialog. Making them for each upload
        // would run the slots several times for one signal.
        connect(d->docs, &DocImpl::onProcess, d->dialog.get(), &DocUploadUI::process);
        connect(d->docs, &DocImpl::onFail, d->dialog.get(), &DocUploadUI::failed);
        connect(d->docs, &DocImpl::onFinish, d->dialog.get(), &DocUploadUI::finished);
    }
    // The order matters: reset() clears the bar, startUpload() fills in the task id, and setTask()
    // then copies the finished task.
    d->dialog->reset();
    d->docs->startUpload(&task);
    d->dialog->setTask(task);
    // The previous upload's lambda still holds its old task id. Left connected, a cancel would
    // also be sent for that earlier task.
    disconnect(d->dialog.get(), &DocUploadUI::cancelUpload, nullptr, nullptr);
    const int taskId = task.taskId;
    d->pending = task;
    // An id of 0 means that the upload was refused, so there is no finish to wait for.
    d->awaiting = taskId != 0;
    connect(d->dialog.get(), &DocUploadUI::cancelUpload, d->docs,
            [docs = d->docs, taskId] { docs->cancelUpload(taskId); });
    const QRect frame(mapToGlobal(QPoint(0, 0)), size());
    d->dialog->move(frame.center() - QPoint(d->dialog->width() / 2, d->dialog->height() / 2));
    d->dialog->show();
    d->dialog->raise();
    // The file manager took no task: say so at once, no progress will come.
    if (task.taskId == 0) d->dialog->fail();
}

VlTitleBar* MeetingDocsUI::titleBar() const { return d->titleBar; }
QLineEdit* MeetingDocsUI::filterEdit() const { return d->filter; }
QPushButton* MeetingDocsUI::uploadButton() const { return d->upload; }
FilterListView* MeetingDocsUI::listView() const { return d->list; }
DocListDelegate* MeetingDocsUI::delegate() const { return d->delegate.get(); }
// Null until a first file has passed prepareUpload().
DocUploadUI* MeetingDocsUI::uploadDialog() const { return d->dialog.get(); }
