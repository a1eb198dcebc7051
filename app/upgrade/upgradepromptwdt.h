// upgradePromptWdt: offers a newer version (version, release notes, the
// do-not-prompt box, Upgrade and Cancel). Escape, Cancel, the exit button
// and the system's close all decline, reported once on the relay; declining
// a mandatory update quits the program the normal way.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;
class VlTitleBar;

class upgradePromptWdt : public QWidget {
    Q_OBJECT
public:
    explicit upgradePromptWdt(QWidget* parent = nullptr);
    ~upgradePromptWdt() override;

    // The next close is not a cancellation (set before the flow closes it).
    void setCloseAsCancel(bool closeAsCancel) { m_closeAsCancel = closeAsCancel; }
    bool closeAsCancel() const { return m_closeAsCancel; }
    void setNoPromptVisible(bool visible);

    QPushButton* upgradeButton() const { return m_upgradeBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }
    QCheckBox* noPromptBox() const { return m_noPrompt; }
    QLabel* versionLabel() const { return m_version; }
    QTextEdit* notes() const { return m_notes; }
    VlTitleBar* titleBar() const { return m_titleBar; }

public slots:
    bool onCloseBtnClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onCancelClicked();
    void onNoPromptClicked(bool checked);
    void retranslate();

    bool m_closeAsCancel = true;
    VlTitleBar* m_titleBar = nullptr;
    QLabel* m_version = nullptr;
    QTextEdit* m_notes = nullptr;
    QCheckBox* m_noPrompt = nullptr;
    QPushButton* m_upgradeBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
};
