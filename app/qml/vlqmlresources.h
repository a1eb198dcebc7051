// The QML documents, styles and images compiled into the program. They sit
// in a static library, so every program that loads them registers them once
// at start-up, before the QML engine is made.
#pragma once

void initVlQmlResources();
