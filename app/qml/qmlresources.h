// The QML documents and modules are compiled into the library
// velmoraapp; a program or test that loads them calls this once first.
#pragma once

void initQmlResources();
