/*
 * Lets a screen recording or screen share go ahead when the chosen screen is small enough, and
 * otherwise shows a toast and answers false. Both public checks take one path: the screen's
 * logical size is scaled by its pixel ratio, held against the limits, and on a refusal the text is
 * looked up by its language key.
 */
#include "panels/qml/meetingfunction.h"

#include <QWidget>

#include "shell/cvllanguagemanager.h"
#include "shell/meetingscreens.h"
#include "shell/meetingside.h"
#include "widgets/vltoast.h"

MeetingFunction::MeetingFunction(QObject* parent) : QObject(parent) {}

MeetingFunction::~MeetingFunction() = default;

// A 1280 by 720 geometry at ratio 1.5 gives 1920 by 1080, which just passes.
QSize MeetingFunction::physicalSize(const QSize& geometry, qreal ratio) {
    const double w = static_cast<double>(geometry.width()) * static_cast<double>(ratio);
    const double h = static_cast<double>(geometry.height()) * static_cast<double>(ratio);
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

// Width and height are held to their own limits, so an upright 1080 by 1920 screen is refused.
bool MeetingFunction::fitsLimits(const QSize& physical) {
    return physical.width() <= kMaxWidth && physical.height() <= kMaxHeight;
}

QSize MeetingFunction::screenPhysicalSize(int index) {
    const int chosen = index >= 0 && index < MeetingScreens::count() ? index : MeetingScreens::primaryIndex();
    return physicalSize(MeetingScreens::geometry(chosen).size(), MeetingScreens::devicePixelRatio(chosen));
}

bool MeetingFunction::check(int index, const char* key, const QString& defaultText) {
    if (fitsLimits(screenPhysicalSize(index))) return true;
    QWidget* anchor = MeetingSide::meetingWindow();
    const QString text = CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), defaultText);
    // Without a meeting window the toast has nothing to sit on and is shown on its own.
    if (anchor)
        VLToast::getInstance()->showToastOnWidget(anchor, text, kToastMs);
    else
        VLToast::getInstance()->showToast(text, kToastMs);
    return false;
}

bool MeetingFunction::checkRecordResolution(int index) {
    return check(index, "VL00953",
                 QStringLiteral("暂不支持1080P（1920x1080）以上分辨率屏幕的录制，建议将屏幕分辨率调节为1080P"));
}

bool MeetingFunction::checkShareResolution(int index) {
    return check(index, "VL00955",
                 QStringLiteral("暂不支持1080P（1920x1080）以上分辨率屏幕的共享，建议将屏幕分辨率调节为1080P"));
}
