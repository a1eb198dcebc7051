#include "login/vlthirdloginwidget.h"

VLThirdLoginWidget::VLThirdLoginWidget(QWidget* parent) : QDialog(parent), m_private(this) {}

VLThirdLoginWidget::~VLThirdLoginWidget() = default;
