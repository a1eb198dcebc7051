// downloadProgressWdt: the installer download's progress (a bar of the
// current request's bytes) with Cancel; its look comes from "upgrade.qss".
// Cancel, the exit button and the system's close decline once; declining a
// mandatory update quits the program the normal way.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class TitleBar;

class downloadProgressWdt : public QWidget {
    Q_OBJECT
public:
    explicit downloadProgressWdt(QWidget* parent = nullptr);
    ~downloadProgressWdt() override;

    void setCloseAsCancel(bool closeAsCancel) { m_closeAsCancel = closeAsCancel; }
    QProgressBar* progressBar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancelBtn; }
    QPushButton* exitButton() const { return m_exitBtn; }

public slots:
    void cancelDownload();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void onProgress(qlonglong received, qlonglong total);

    bool m_closeAsCancel = true;
    TitleBar* m_title = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_exitBtn = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancelBtn = nullptr;
};
