/*
 * Follows one upload at a time through a small state machine: a task puts the dialog into
 * Uploading, and the slots move it to Failed or Finished. The state decides both the label's text
 * and what a close does. While an upload runs, a close is held back and turned into a question,
 * and the answer comes later through a callback that may close the dialog again. For a further
 * upload the same dialog can be used once more, with reset() called before setTask().
 */
#include "panels/qml/docuploadui.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/vlerrormessage.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vllabel.h"
#include "widgets/vltitlebar.h"

namespace {

QString text(const char* key, const QString& fallback) {
    CVLLanguageManager* lan = CVLLanguageManager::getInstance();
    return lan ? lan->text(QString::fromLatin1(key), fallback) : fallback;
}

}  // namespace

class DocUploadUIPrivate {
public:
    explicit DocUploadUIPrivate(DocUploadUI* q) : q(q) {}

    // Writes the label for the current state. Finished also fills the bar, since the last progress
    // step may have been below 100. With NoUpload the label keeps what it has.
    void showState() {
        switch (uploadState) {
            case DocUploadUI::Uploading:
                state->setText(text("VL10047", QStringLiteral("上传中...")));
                break;
            case DocUploadUI::Failed:
                state->setText(text("VL10049", QStringLiteral("上传失败")));
                break;
            case DocUploadUI::Finished:
                state->setText(text("VL10050", QStringLiteral("上传成功")));
                progress->setValue(100);
                break;
            default:
                break;
        }
    }

    DocUploadUI* q;
    // Set just before the dialog closes itself after the question, so that closeEvent lets that
    // close through instead of asking again.
    bool closeConfirmed = false;
    // True from the moment the question is shown until its answer arrives. Further closes in that
    // time are refused, so a second question cannot open.
    bool cancelQuestionOpen = false;
    DocUploadTask task;
    int uploadState = DocUploadUI::NoUpload;
    VlTitleBar* titleBar = nullptr;
    QLabel* name = nullptr;
    QLabel* size = nullptr;
    QLabel* state = nullptr;
    QProgressBar* progress = nullptr;
};

DocUploadUI::DocUploadUI(QWidget* parent) : QDialog(parent), d(std::make_unique<DocUploadUIPrivate>(this)) {
    setObjectName(QStringLiteral("DocUploadUI"));
    resize(360, 200);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowFlags(Qt::FramelessWindowHint);
    d->titleBar = new VlTitleBar(this);
    d->titleBar->setObjectName(QStringLiteral("titleWidget"));
    d->titleBar->setGeometry(0, 0, 360, 40);
    d->titleBar->setFixedSize(360, 40);
    d->titleBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    d->titleBar->excludeSiblingButtons();
    d->titleBar->clearHandlers();
    d->titleBar->setVisibleItems(VlTitleBar::Logo | VlTitleBar::Title | VlTitleBar::Exit);
    // The bar's exit goes through close(), and so through closeEvent with its question.
    d->titleBar->setExitHandler([this] { return close(); });
    // The bar's items sit 10 pixels in from both ends; the painted bar itself
    // keeps the full width.
    auto* barRow = d->titleBar->findChild<QWidget*>(QStringLiteral("container"), Qt::FindDirectChildrenOnly);
    if (QLayout* bar = barRow ? barRow->layout() : nullptr) {
        bar->setObjectName(QStringLiteral("horizontalLayout"));
        bar->setContentsMargins(10, 0, 10, 0);
    }

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("verticalLayoutWidget"));
    body->setGeometry(0, 40, 362, 161);
    auto* column = new QVBoxLayout(body);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    first->setObjectName(QStringLiteral("horizontalLayout_2"));
    first->setSpacing(0);
    // A margin of -1 leaves that side at the layout's default.
    first->setContentsMargins(20, -1, 20, -1);
    d->name = new QLabel(body);
    d->name->setObjectName(QStringLiteral("filename"));
    d->size = new QLabel(body);
    d->size->setObjectName(QStringLiteral("filesize"));
    d->size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    first->addWidget(d->name);
    first->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    first->addWidget(d->size);
    auto* second = new QHBoxLayout;
    second->setObjectName(QStringLiteral("horizontalLayout_3"));
    second->setSpacing(5);
    second->setContentsMargins(20, -1, 20, 20);
    d->state = new QLabel(body);
    d->state->setObjectName(QStringLiteral("uploadState"));
    d->progress = new QProgressBar(body);
    d->progress->setObjectName(QStringLiteral("progressBar"));
    d->progress->setMaximumHeight(10);
    d->progress->setTextVisible(false);
    d->progress->setRange(0, 100);
    d->progress->setValue(0);
    second->addWidget(d->state);
    second->addWidget(d->progress);
    column->addLayout(first);
    column->addLayout(second);
    // The file's name is the uploader's own, shown as written.
    for (QLabel* label : {d->name, d->size, d->state}) label->setTextFormat(Qt::PlainText);
    // The labels and the title bar must exist by now, because retranslate() writes to them.
    retranslate();
    if (CVLLanguageManager* lan = CVLLanguageManager::getInstance()) lan->addListener(this);
}

DocUploadUI::~DocUploadUI() {
    // The listener list holds a plain pointer to this dialog, so it has to be taken out before the
    // object is gone.
    if (CVLLanguageManager* lan = CVLLanguageManager::getInstance()) lan->removeListener(this);
}

// Keeps a copy of the task, so the caller's own may go out of scope. From here on a close asks
// first. The progress bar is not touched, which is why a reused dialog needs reset() before this
// call.
void DocUploadUI::setTask(const DocUploadTask& task) {
    d->task = task;
    qCDebug(lcQmlPanels) << "DocUploadUI task" << task.taskId;
    d->name->setText(DocImpl::fieldText(task.item.FileName, 64));
    d->size->setText(GuiCommon::fileSizeText(task.item.FileSize));
    d->uploadState = Uploading;
    d->showState();
}

// Sets the bar back to 0 and forgets an earlier answer to the cancel question. Without that, the
// next upload could be closed with no question. The state and the task stay as they were until
// setTask() replaces them.
void DocUploadUI::reset() {
    d->name->clear();
    d->size->clear();
    d->progress->setValue(0);
    d->closeConfirmed = false;
    d->cancelQuestionOpen = false;
    qCDebug(lcQmlPanels) << "DocUploadUI reset" << d->task.taskId;
}

int DocUploadUI::uploadState() const { return d->uploadState; }
QLabel* DocUploadUI::nameLabel() const { return d->name; }
QLabel* DocUploadUI::sizeLabel() const { return d->size; }
QLabel* DocUploadUI::stateLabel() const { return d->state; }
QProgressBar* DocUploadUI::progressBar() const { return d->progress; }
VlTitleBar* DocUploadUI::titleBar() const { return d->titleBar; }

void DocUploadUI::process(int step) {
    // The bar does not move backwards: at 40, a step of 30 is dropped and a step of 55 is taken. A
    // step above 100 changes nothing either, because QProgressBar ignores values outside its
    // range.
    if (step >= d->progress->value()) d->progress->setValue(step);
}

// Changes the state without a message box, for a failure that has no error code to explain.
void DocUploadUI::fail() {
    d->uploadState = Failed;
    d->showState();
}

void DocUploadUI::failed(FS_UINT32 nErrorCode) {
    fail();
    MessageBoxInfo info;
    info.id = 4;
    info.title = text("VL10522", QStringLiteral("Velmora"));
    info.text = VLErrorMessage::ErrorCodeToMsg(nErrorCode);
    // The user may answer after the dialog has been destroyed, and the QPointer is null then. The
    // state is already Failed, so this close needs no question.
    QPointer<DocUploadUI> self(this);
    info.callback = [self](MessageBoxReply) {
        if (self) self->close();
    };
    MessageboxManage::getInstance()->showInformation(info);
}

void DocUploadUI::finished() {
    d->uploadState = Finished;
    d->showState();
}

void DocUploadUI::closeEvent(QCloseEvent* event) {
    if (d->cancelQuestionOpen) {
        if (d->closeConfirmed) {
            QDialog::closeEvent(event);
        } else {
            event->ignore();
        }
        return;
    }
    // Nothing is lost by closing when no upload is running, or when the user has already agreed to
    // give it up.
    if (d->uploadState != Uploading || d->closeConfirmed) {
        QDialog::closeEvent(event);
        return;
    }
    // The close is refused for now. If the answer is yes, the callback closes the dialog itself.
    event->ignore();
    d->cancelQuestionOpen = true;
    MessageBoxInfo info;
    info.id = 5;
    info.title = text("VL10522", QStringLiteral("Velmora"));
    info.text = text("VL10267", QStringLiteral("文件正在上传，确认取消上传吗？"));
    info.focusButton = 0;
    QPointer<DocUploadUI> self(this);
    info.callback = [self](MessageBoxReply reply) {
        if (!self) return;
        // Cleared before the close() calls below, which come back into closeEvent and would
        // otherwise meet the branch for an open question.
        self->d->cancelQuestionOpen = false;
        if (reply == MessageBoxReplyYes) {
            self->d->closeConfirmed = true;
            self->close();
            emit self->cancelUpload();
        } else if (self->d->uploadState == Finished) {
            self->d->closeConfirmed = true;
            self->close();
        }
    };
    MessageboxManage::getInstance()->showQuestion(info);
}

void DocUploadUI::retranslate() {
    d->titleBar->titleLabel()->setText(text("VL10051", QStringLiteral("上传文档")));
    setWindowTitle(QString());
    d->name->clear();
    d->size->clear();
    // showState() writes nothing when there is no upload, so the label is emptied first.
    d->state->clear();
    d->showState();
}
