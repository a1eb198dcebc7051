// ITopSide: what the meeting side, upgrade and the IM side ask of the top:
// its own windows (hidden while an annotation covers the shared screen, the
// home window closed once a meeting is entered, the support window), the tray
// icon, the update check and the program's blocking notice. The top
// implements it; TopSide:: is how a caller asks: nothing is done (false is
// answered) while none is installed.
//
// Thread: the UI thread.
#pragma once

#include <QString>

class ITopSide {
public:
    // Closes the application's own open windows (home, about, support page,
    // calendars...) for as long as the annotation covers the shared screen,
    // and brings back what was closed.
    virtual void hideOpenWindows() = 0;
    virtual void restoreOpenWindows() = 0;
    // Opens the online-support window.
    virtual void showOnlineSupport() = 0;
    // Shows or hides the application's tray icon.
    virtual void setTrayIconShown(bool shown) = 0;
    // The home window closes once a meeting has been entered.
    virtual void closeMainWindow() = 0;
    // Starts the application's check for a new version; false without an
    // application object.
    virtual bool checkUpgrade() = 0;
    // Drops the welcome window the application would show after an upgrade.
    virtual void clearShowWelcomeAfterUpgrade() = 0;
    // Shows the program's blocking one-button notice and returns once it is
    // answered.
    virtual void execMessageBox(const QString& title, const QString& text, const QString& buttonText) = 0;

protected:
    ~ITopSide() = default;
};

namespace TopSide {
// The object must outlive every call (the top's); null takes it out.
void install(ITopSide* top);

void hideOpenWindows();
void restoreOpenWindows();
void showOnlineSupport();
void setTrayIconShown(bool shown);
void closeMainWindow();
bool checkUpgrade();
void clearShowWelcomeAfterUpgrade();
void execMessageBox(const QString& title, const QString& text, const QString& buttonText);
}  // namespace TopSide
