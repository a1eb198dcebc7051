// A line edit that shows its text elided while it does not have the focus.
// Text typed while focused is not kept: the texts change only through
// setFullText. UI thread.
#pragma once

#include <QLineEdit>
#include <memory>

class VLElidedLineTextPrivate;

class VLElidedLineText : public QLineEdit {
    Q_OBJECT

public:
    explicit VLElidedLineText(QWidget* parent = nullptr);
    ~VLElidedLineText() override;

    void setFullText(const QString& text);
    // Used by later texts.
    void setMaxWidth(int width);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::unique_ptr<VLElidedLineTextPrivate> d;
};
