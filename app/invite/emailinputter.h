// EmailInputter: the address editor with a completion list under it: while
// the user types, the known addresses containing the typed text are offered;
// Up and Down move through them, Return, Enter or a click takes one. Losing
// focus or a click in the watched window ends the typed address.
//
// Thread: the UI thread.
#pragma once

#include <QStringList>
#include <QWidget>

class EMailInputTextEdit;
class MailboxFilterProxyModel;
class QListView;
class QStandardItemModel;
class QTextEdit;

class EmailInputter : public QWidget {
public:
    static constexpr int kRowHeight = 22;
    static constexpr int kMaxPopupHeight = 220;

    // A parent is also the watched widget.
    explicit EmailInputter(QWidget* parent = nullptr);
    ~EmailInputter() override;

    void setCompletionModel(QStandardItemModel* model);
    void watchWidget(QWidget* widget);
    QTextEdit* textEdit() const;
    EMailInputTextEdit* editor() const { return m_edit; }
    QListView* popup() const { return m_list; }
    QString text() const;
    // Clears the document; the chips stay listed.
    void clear();
    // Ends the typed address as if ";" were typed.
    void commitInput();
    // True when every typed text has become a chip (and there is one).
    bool isEmpty() const;
    QStringList addresses() const;

    // The list's height for `rows` rows.
    static int popupHeight(int rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onStartTyping(const QString& text);
    void onFinishTyping();
    void showPopup();
    void moveSelection(bool up);
    void takeCurrentRow();

    EMailInputTextEdit* m_edit = nullptr;
    QListView* m_list = nullptr;
    MailboxFilterProxyModel* m_filter = nullptr;
    QStandardItemModel* m_source = nullptr;
    QWidget* m_watched = nullptr;
    QString m_filterText;
};
