// ISettingsSide: what the meeting side asks of the settings pages. The top
// implements it; SettingsSide:: is how a caller asks: nothing is done while
// none is installed.
//
// Thread: the UI thread.
#pragma once

#include <QString>

class ISettingsSide {
public:
    // Opens the settings window at this page (its key, e.g.
    // "Page_VideoSetting") and the audio page's tab.
    virtual void showSettingsPage(const QString& page, const QString& audioPage) = 0;

protected:
    ~ISettingsSide() = default;
};

namespace SettingsSide {
// The object must outlive every call (the top's); null takes it out.
void install(ISettingsSide* side);

void showSettingsPage(const QString& page, const QString& audioPage);
}  // namespace SettingsSide
