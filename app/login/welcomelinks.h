// Opening the web pages of the welcome pages in the system browser: only
// http and https addresses are handed on.
//
// Thread: the UI thread.
#pragma once

#include <QUrl>

namespace WelcomeLinks {

// Whether the address may go to the browser: http or https with a host.
bool isWebAddress(const QUrl& url);
// Opens the address when it is one; false otherwise.
bool open(const QUrl& url);

}  // namespace WelcomeLinks
