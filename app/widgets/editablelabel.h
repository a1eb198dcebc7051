// A text shown as a label that, when editable, turns into an input box in
// place of the label (device names, editable titles). The label shows the
// text elided to a display width and keeps the full text as its tool tip.
// Input can be limited in characters or UTF-8 bytes, checked against a
// pattern, and refused when blank. UI thread.
#pragma once

#include <QPoint>
#include <QRegExp>
#include <QString>
#include <QWidget>
#include <memory>

class EditableLabelPrivate;
class QLineEdit;
class VLLabel;

class EditableLabel : public QWidget {
    Q_OBJECT

public:
    EditableLabel(QWidget* parent, bool editable);
    ~EditableLabel() override;

    // Builds the label and the input box, once, after setEditable.
    void createLayout(bool singleLine, bool clickToEdit, bool focusOutToFinish);
    void setEditable(bool editable, bool changeColor);
    void allowEmpty(bool value, const QString& tips);
    void handSwitch(bool toLabel);
    void setMaxDisplayWidth(int width);
    void setEnterToFinish(bool enterToFinish);
    // bIsCharLength false counts bytes of the UTF-8 form; -1 is no limit.
    void setMaxLength(int length, bool bIsCharLength);
    void setLengthTips(const QString& tips);
    // Checked when editing ends; an empty pattern checks nothing.
    void setTextRegex(const QRegExp& regexp);
    void setText(const QString& text);

    // The full text.
    QString text() const;
    // The input box's text; the displayed text when not editable.
    QString editText() const;
    bool isEditing() const;
    bool isContain(QPoint point) const;
    void clearFocus();
    void undo();
    QLineEdit* getLineEdit() const;
    VLLabel* getLabelWidget();

signals:
    void textChanged(QString value);
    void enterKeyPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class EditableLabelPrivate;
    std::unique_ptr<EditableLabelPrivate> d;
};
