// PresentCell: one row of the attendee list - avatar with initial (or the
// telephone picture), telephone badge, name with role suffix, the presenter
// and speak request icons, camera and microphone. Every setter reads the
// current record from the core; a press by the host opens the attendee menu.
//
// Thread: the UI thread.
#pragma once

#include <QWidget>
#include <memory>

#include "conference/confrecords.h"
#include "platform/wintypes.h"
#include "shell/ilanguagechangelistener.h"

class PresentCellPrivate;
class QLabel;
class VLLabel;

class PresentCell : public QWidget, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit PresentCell(QWidget* parent = nullptr);
    ~PresentCell() override;

    void setUserInfo(const RoomUserInfo& info);
    bool refreshName(DWORD userId);
    DWORD userId() const;
    void setAudioState(DWORD userId, BYTE audioState);
    void setVideoState(DWORD userId, BYTE videoState);
    void setDataState(DWORD userId, BYTE dataState);
    void setAudioApplyState(DWORD userId, BYTE audioState);

    void onLanguageChanged() override;

    QLabel* pictureLabel() const;
    QLabel* phoneLabel() const;
    VLLabel* nameLabel() const;
    VLLabel* applyLabel() const;
    VLLabel* audioApplyLabel() const;
    VLLabel* cameraLabel() const;
    VLLabel* audioLabel() const;

    // Where the menu goes for a row at global point p of width rowWidth.
    static QPoint menuPosition(const QPoint& p, int rowWidth, int menuWidth, int desktopWidth);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<PresentCellPrivate> d;
};
