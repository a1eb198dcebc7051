/*
 * Changes only the pen; all other behaviour is inherited from the base overlay.
 */
#include "widgets/shaderdelegate.h"

namespace {
constexpr int kFrameWidth = 8;
}

ShaderDelegate::ShaderDelegate(QWidget* parent) : VlShaderDelegate(parent) {
    setPen(QPen(QColor(Qt::black), kFrameWidth));
}
