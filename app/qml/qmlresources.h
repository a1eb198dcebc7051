// The QML documents and modules are compiled into the library velmoraqml;
// a program or test that loads them calls this once first (which also makes
// sure the library is loaded: nothing else of it may be called).
#pragma once

void initQmlResources();
