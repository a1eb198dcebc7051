// VLMessageBox: the program's blocking message box: a small frameless dialog
// with the product name in its title bar, an icon, a word-wrapped message
// and one or two buttons. Callers use the two static functions, which build
// a box, run it modally and return how it was answered. The box follows the
// language switch while it is open. Non-blocking boxes with reply callbacks
// are MessageboxManage's.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <memory>

#include "shell/ilanguagechangelistener.h"

struct VLMessageBoxForm;
class VLMessageBoxPrivate;

class VLMessageBox : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    // The icon label's qssState; the style sheet names the pictures.
    enum MessageBoxIcon { QUESTION = 0, INFOMATIO = 1, RIGHT = 2, WORONG = 3 };

    explicit VLMessageBox(QWidget* parent = nullptr);
    ~VLMessageBox() override;

    // A one-button notice; 0 however it is closed. `parent` is not used: the
    // box is centred on the primary screen. An empty `buttonText` reads
    // "OK" ("VL10372").
    static int exec(const QString& title, const QString& text, int defaultButton = 0, QWidget* parent = nullptr,
                    int icon = INFOMATIO, const QString& buttonText = QString());
    // A yes/no question: 0 only for the yes button; 1 for no, Escape or the
    // title bar's exit button.
    static int question(const QString& title, const QString& text, int defaultButton = 1, QWidget* parent = nullptr,
                        int icon = QUESTION);

    void setText(const QString& text);
    void setIconType(int icon);
    // 0 the yes button, 1 the no button take the focus and answer Enter;
    // other values leave the focus and make Enter do nothing.
    void setDefaultButton(int button);
    int reply() const;
    int defaultButton() const;

    VLMessageBoxForm* form() const { return m_form.get(); }

    void onLanguageChanged() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    using QDialog::exec;
    void centreOnPrimaryScreen();

    std::unique_ptr<VLMessageBoxPrivate> d;
    std::unique_ptr<VLMessageBoxForm> m_form;
};
