// EMailInputTextEdit: a text edit in which typed, pasted or picked e-mail
// addresses become address chips ("ann<ann@x.org>;"), runs of the document
// that are selected, skipped and deleted whole. Text after the last chip is
// the pending text; ";", Return or Enter turn it into a chip when it is a
// valid address not yet present. Every change reports the pending text.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "widgets/vltextedit.h"

class QKeyEvent;
class QMimeData;
class QMouseEvent;

class EMailInputTextEdit : public VLTextEdit {
    Q_OBJECT
public:
    struct MailBlock {
        QString address;
        QString text;   // as it stands in the document
        int start = 0;  // first character
        int end = 0;    // last character
        int next = 0;   // end + 1
    };

    static constexpr int kDuplicateToastMs = 1500;

    explicit EMailInputTextEdit(QWidget* parent = nullptr);
    ~EMailInputTextEdit() override;

    // "ann<ann@x.org>;"
    static QString chipDisplayText(const QString& address);
    static bool isValidAddress(const QString& text);

    // True when the key is consumed; the editor's own editing runs only for
    // keys that are not.
    bool handleKey(QKeyEvent* event);
    // Replaces the pending text by the address as a chip.
    void acceptCompletion(const QString& address);
    // Adds every address of `text` (separated by blanks, commas, semicolons or
    // line breaks) as chips at the caret, or none when one is not valid.
    bool pasteAddresses(const QString& text);

    QStringList addresses() const;
    // The chips' texts without their ";".
    QStringList chipTexts() const;
    const QVector<MailBlock>& chips() const { return m_blocks; }
    QString pendingText() const;
    // Clears the document; the chips stay listed.
    void clearText();
    void clearAddresses();
    bool selectChipAt(int position);

signals:
    void startTyping(QString inputText);
    void finishTyping();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int pendingStart() const;
    QString takePendingText();
    bool commitPendingText();
    bool insertChip(const QString& address);
    bool containsAddress(const QString& address) const;
    void showDuplicate();
    // Removes [from, to) from the document and the chips it touches; later
    // chips move back.
    void removeRange(int from, int to);
    bool deleteChips();
    int chipEndingAt(int position) const;
    int selectedChip() const;
    void selectChip(int index);

    QVector<MailBlock> m_blocks;
};
