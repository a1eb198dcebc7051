// A multi-line input that hides its placeholder while an input method
// composes text, so the placeholder does not show through the pre-edit
// string. UI thread.
#pragma once

#include <QString>
#include <QTextEdit>

class VLTextEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit VLTextEdit(QWidget* parent = nullptr);

    // Keeps a copy that comes back after each composition. Hides (does not
    // override) QTextEdit's own setter.
    void setPlaceholderText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_placeholder;
};
