// An EditableLabel paired with a button that switches it between showing and
// editing; returning to the label reports the text through sig_modify.
// UI thread.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class EditableLabelWithButtonPrivate;

class EditableLabelWithButton : public QWidget {
    Q_OBJECT

public:
    explicit EditableLabelWithButton(QWidget* parent = nullptr);
    ~EditableLabelWithButton() override;

signals:
    void sig_modify(QString text);

private:
    std::unique_ptr<EditableLabelWithButtonPrivate> d;
};
