// DocUploadUI: the small frameless dialog that follows one document upload:
// name, size, progress and state, a message on failure, and a question
// before an upload under way is abandoned (cancelUpload()). Before its first
// task it holds no upload, and a close succeeds at once.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <memory>

#include "panels/qml/docimpl.h"
#include "panels/qml/fsuint32.h"
#include "shell/ilanguagechangelistener.h"

class QLabel;
class QProgressBar;
class VlTitleBar;
class DocUploadUIPrivate;

class DocUploadUI : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    enum UploadState { NoUpload = -1, Uploading = 0, Failed = 1, Finished = 2 };

    explicit DocUploadUI(QWidget* parent = nullptr);
    ~DocUploadUI() override;

    void setTask(const DocUploadTask& task);
    void reset();
    int uploadState() const;

    QLabel* nameLabel() const;
    QLabel* sizeLabel() const;
    QLabel* stateLabel() const;
    QProgressBar* progressBar() const;
    VlTitleBar* titleBar() const;

    void retranslate();
    void onLanguageChanged() override { retranslate(); }

signals:
    void cancelUpload();

public slots:
    void process(int step);
    void fail();
    void failed(FS_UINT32 nErrorCode);
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<DocUploadUIPrivate> d;
};
