// MeetingDocsUI: the meeting's documents window: the room's document list
// (filter, delete from a row's menu) and the button that uploads a local
// file, followed by the upload dialog. The meeting window keeps one for the
// meeting, so that the list hears every document the room announces from
// the start; the More menu opens it beside the meeting window.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "shell/ilanguagechangelistener.h"

class DocImpl;
class DocListDelegate;
class DocUploadUI;
class FilterListView;
class QLineEdit;
class QPushButton;
class VlTitleBar;
class MeetingDocsUIPrivate;

class MeetingDocsUI : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit MeetingDocsUI(DocImpl* docs, QWidget* parent = nullptr);
    ~MeetingDocsUI() override;

    // Shows the window beside `anchor` (right of it, else left of it, kept on
    // the anchor's screen) and raises it.
    void showBeside(const QWidget* anchor);
    // Where a window of `size` goes beside `anchor` on `screen`.
    static QPoint besidePosition(const QRect& anchor, const QSize& size, const QRect& screen);

    // Asks for a file and uploads it; tests replace the question.
    void uploadDocument();
    void setFileChooser(std::function<QString(QWidget*)> chooser);

    void onLanguageChanged() override;

    VlTitleBar* titleBar() const;
    QLineEdit* filterEdit() const;
    QPushButton* uploadButton() const;
    FilterListView* listView() const;
    DocListDelegate* delegate() const;
    // The dialog of the last upload, or null before the first.
    DocUploadUI* uploadDialog() const;

protected:
    // The upload dialog goes and comes back with this window.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<MeetingDocsUIPrivate> d;
};
