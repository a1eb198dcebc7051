// The client's pictures (drawn at build time from tools/skinicons) and its
// style sheets are compiled into the static library velmoraapp; whatever
// shows them or reads a sheet calls this first.
#pragma once

void initSkinImages();
