// The rule by which a video tile places a frame inside itself: the whole
// rectangle when the aspect ratios differ by less than a tenth of the
// image's, else the largest centred rectangle of the image's ratio.
#pragma once

#include <QRect>

class QWidget;

// False (out: empty) for a rectangle of height 0, and (out: the whole
// rectangle) for an image without size.
bool fitImageRect(const QRect& area, int imageWidth, int imageHeight, QRect& out);
bool fitImageRect(const QWidget* widget, int imageWidth, int imageHeight, QRect& out);
