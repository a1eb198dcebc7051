// DocCell: the cell of one document in the document list: a file-type icon
// (by the suffix's MIME type, from the icon theme), the title (plain text,
// elided to 190 pixels, whole in the tool tip), the size and the upload time,
// and a context menu whose one action deletes the document after a question.
//
// Thread: the UI thread.
#pragma once

#include <QPixmap>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"
#include "widgets/filterlistcell.h"

class DocImpl;
class DocCellPrivate;
class QLabel;
class QAction;

class DocCell : public FilterListCell, public ILanguageChangeListener {
    Q_OBJECT
    Q_PROPERTY(int qssState READ qssState WRITE setQssState)
public:
    explicit DocCell(QWidget* parent = nullptr);
    ~DocCell() override;

    void setTitle(const QString& title);
    void setUploadTime(int64_t uploadTime);
    int64_t uploadTime() const;
    void setSizeText(const QString& text);
    void setGuid(GUID guid);
    GUID guid() const;
    void setDocImpl(DocImpl* docImpl);
    int qssState() const;
    void setQssState(int state);

    QLabel* iconLabel() const;
    QLabel* titleLabel() const;
    QLabel* sizeLabel() const;
    QLabel* timeLabel() const;
    QAction* deleteAction() const;

    // The icon of a suffix's file type, made once per suffix; no file is made.
    static QPixmap iconForSuffix(const QString& suffix);

    // Asks, then deletes the document and emits cellDeleted (the delete action).
    void askDelete();

    void retranslate();
    void onLanguageChanged() override { retranslate(); }

signals:
    void qssStateChanged(int state);

private:
    std::unique_ptr<DocCellPrivate> d;
};
