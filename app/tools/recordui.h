// RecordUi: the recording bar, a small popup that pauses, continues and
// stops the meeting recorder. After Stop it shows, for 2000 ms, a message
// whose link opens the folder of the recorded file. The bar keeps no
// recording state: each click reads the recorder first.
//
// Thread: the UI thread.
#pragma once

#include <QString>
#include <functional>

#include "shell/ilanguagechangelistener.h"
#include "widgets/floatchildui.h"

class IConfDataContainer;
class IConfRecorder;
class QLabel;
class VLDelayTimer;
struct Ui_RecordUi;

class RecordUi : public FloatChildUi, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit RecordUi(QWidget* parent = nullptr);
    ~RecordUi() override;

    // Where the recorder is read; unset, the application's container.
    void setDataContainer(IConfDataContainer* container) { m_container = container; }
    // Shows a file's folder; false when no program could.
    using FolderOpener = std::function<bool(const QString&)>;
    // Replaces the folder opener (tests); unset, GuiCommon::showInExplorer.
    void setFolderOpener(FolderOpener opener) { m_opener = std::move(opener); }

    Ui_RecordUi* form() const { return m_form; }
    QLabel* saveLabel() const { return m_saveLabel; }
    VLDelayTimer* hideTimer() const { return m_hideTimer; }

    void onLanguageChanged() override;

    // True when the recorder's file exists and holds data: a recording that
    // failed is not announced as saved.
    static bool recordingSaved(IConfRecorder* recorder);
    // Whether a bar's saved message is on screen now: the meeting window
    // then shows no second one of its own.
    static bool savedMessageShown();
    // The "open folder" link of a saved-recording tip was clicked: the
    // file's folder is shown and the tip goes (true); where no program can
    // show it, the tip says where the file is instead and stays until it is
    // clicked away (false).
    static bool revealRecording(QLabel* tip, const QString& file, const FolderOpener& opener = {});

public slots:
    void onPauseBtnClicked();
    void onStopBtnClicked();
    void linkActiveClicked(QString str);
    void timeOut();

private:
    IConfRecorder* recorder() const;

    Ui_RecordUi* m_form = nullptr;
    QLabel* m_saveLabel = nullptr;  // a window of its own, deleted here
    VLDelayTimer* m_hideTimer = nullptr;
    IConfDataContainer* m_container = nullptr;
    FolderOpener m_opener;
};
