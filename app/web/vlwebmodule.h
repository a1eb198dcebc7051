// VLWebModule: the one loader of the web module (VelmoraWeb.so in the
// program's "web" folder). The module, and with it the browser engine, is
// loaded by the first view asked for and kept for the process's life (the
// engine cannot be unloaded); nothing of it is mapped before.
//
// Thread: the UI thread.
#pragma once

class IVLWebView;
class QObject;
class QString;
class QWidget;

namespace VLWebModule {

// A new view with the given parent (which owns it), or null when the module
// cannot be loaded.
IVLWebView* createView(QWidget* parent);
// Deletes every cookie of a QML web-engine profile (WebEngineProfile);
// false when the module cannot be loaded or the object is no profile.
bool deleteProfileCookies(QObject* quickProfile);
// Whether the module is loaded in this process.
bool isLoaded();
// The module's path: <program folder>/web/VelmoraWeb.so.
QString modulePath();

}  // namespace VLWebModule
