// Opening the web pages of the welcome pages in the system browser: only
// http and https addresses are handed on.
//
// Thread: the UI thread.
#pragma once

#include <QUrl>
#include <functional>

class QWidget;

namespace WelcomeLinks {

// Whether the address may go to the browser: http or https with a host.
bool isWebAddress(const QUrl& url);
// Opens the address when it is one; false otherwise.
bool open(const QUrl& url);
// The same, and when no browser took it, says so over `over`'s window with
// the address, which the user can then open by hand.
bool openOrSay(const QUrl& url, QWidget* over);
// Replaces the system browser (tests); an empty function restores it.
void setOpener(std::function<bool(const QUrl&)> opener);

}  // namespace WelcomeLinks
