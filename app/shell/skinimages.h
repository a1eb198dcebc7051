// The meeting window's pictures (video area placeholder, microphone states,
// telephone and computer pictures) are compiled into the static library
// velmoraapp; whatever shows them calls this first.
#pragma once

void initSkinImages();
