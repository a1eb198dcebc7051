// MeetingFunction: the checks that must pass before the meeting records the
// screen or shares a screen. The screen concerned may be at most 1920 by 1080
// physical pixels; a larger one is refused with a toast asking for 1080P, and
// the caller goes no further. Holds no state; the meeting controller creates
// one and frees it with itself.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QSize>

class MeetingFunction : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1920;
    static constexpr int kMaxHeight = 1080;
    static constexpr int kToastMs = 2500;

    explicit MeetingFunction(QObject* parent = nullptr);
    ~MeetingFunction() override;

    // True when recording screen `index` may go on; false after the toast.
    bool checkRecordResolution(int index);
    // True when sharing screen `index` may go on; false after the toast.
    bool checkShareResolution(int index);
    // The screen's size in physical pixels (the desktop's screens as
    // MeetingScreens lists them); an index naming no screen measures the
    // primary screen.
    static QSize screenPhysicalSize(int index);
    // The physical size of a geometry at a device pixel ratio, each side cut
    // toward zero.
    static QSize physicalSize(const QSize& geometry, qreal ratio);
    static bool fitsLimits(const QSize& physical);

private:
    bool check(int index, const char* key, const QString& defaultText);
};
