// The log categories of the client's libraries, one each, named
// "velmora.<library>". Each library defines its own in its folder's
// <library>log.cpp, so a line written under another library's category does
// not link.
//
// Warnings and errors are on by default, and so are info lines (the few
// milestones a user's log should keep: a sign-in or a meeting started, a
// meeting reconnecting or closed, the window the client turns to). Debug
// lines are off unless asked for, e.g.
//   QT_LOGGING_RULES="velmora.*.debug=true"            every library
//   QT_LOGGING_RULES="velmora.meeting.debug=true"      one library
// or the same rules in the [Rules] section of ~/.config/QtProject/qtlogging.ini.
// The client's message handler (shell/logrouter.h) writes every line that
// passes to the log file and warnings also to the terminal.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)      // velmora.shell: velmorashell, app/shell
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)    // velmora.widgets: velmorawidgets, app/widgets
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)   // velmora.database: velmoradatabase, app/database
Q_DECLARE_LOGGING_CATEGORY(lcQml)        // velmora.qml: velmoraqml, app/qml
Q_DECLARE_LOGGING_CATEGORY(lcIm)         // velmora.im: velmoraim, the IM wire in app/im
Q_DECLARE_LOGGING_CATEGORY(lcHome)       // velmora.home: velmorahome, home, contacts, invite, IM business
Q_DECLARE_LOGGING_CATEGORY(lcLogin)      // velmora.login: velmoralogin, app/login
Q_DECLARE_LOGGING_CATEGORY(lcVideo)      // velmora.video: velmoravideo, app/video
Q_DECLARE_LOGGING_CATEGORY(lcQmlPanels)  // velmora.qmlpanels: velmoraqmlpanels, app/panels/qml
Q_DECLARE_LOGGING_CATEGORY(lcMeeting)    // velmora.meeting: velmorameeting, the meeting side's folders
Q_DECLARE_LOGGING_CATEGORY(lcSettings)   // velmora.settings: velmorasettings, app/settings
Q_DECLARE_LOGGING_CATEGORY(lcUpgrade)    // velmora.upgrade: velmoraupgrade, app/upgrade
Q_DECLARE_LOGGING_CATEGORY(lcApp)        // velmora.app: velmoraapp, app/top and main.cpp
