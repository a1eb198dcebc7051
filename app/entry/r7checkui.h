// R7CheckUI: the dialog in which the user types a Bramble device's four-digit
// check code. The device chooser owns it and handles the control answers;
// this dialog only sends the request again with the code.
//
// Thread: the UI thread.
#pragma once

#include <QDialog>
#include <cstdint>

#include "shell/ilanguagechangelistener.h"

class QLabel;
class QLineEdit;
class QPushButton;
class VLLoadingWidget;
class VlTitleBar;

class R7CheckUI : public QDialog, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit R7CheckUI(QWidget* parent = nullptr);
    ~R7CheckUI() override;

    void setDeviceId(int32_t id);
    int32_t deviceId() const { return m_deviceId; }
    void resetInput();
    void showTip(const QString& tip);
    void stopLoading();
    // "123-456-789" for 123456789; empty for 0.
    QString formattedDeviceId() const;
    bool isRetry() const { return m_retry; }
    VLLoadingWidget* spinner() const { return m_pSpinner; }

    void onLanguageChanged() override;

signals:
    void signal_close();

public slots:
    void onTextChanged(QString text);
    void onConfirmBtnClicked();
    void onCancelBtnClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateConfirmText();

    struct Form {
        QLabel* label = nullptr;
        QPushButton* confirmBtn = nullptr;
        QPushButton* cancelBtn = nullptr;
        VlTitleBar* titileWidget = nullptr;
        QLineEdit* lineEdit = nullptr;
        QLabel* labelTips = nullptr;
    };
    Form m_ui;
    VLLoadingWidget* m_pSpinner = nullptr;  // child of the dialog
    int32_t m_deviceId = 0;
    QString m_tipText;
    bool m_retry = false;
};
