/*
 * Places a base cell and a right-hand icon at fixed positions and keeps a copy of the participant
 * shown. setRoomUser stores the record and passes its display name to the base cell; userInfo and
 * userId answer from that copy, so before the first setRoomUser they return the default record's
 * values.
 */
#include "devices/screens/r7sscreenlistcell.h"

#include "devices/screens/r7sscreenbaselistcell.h"
#include "shell/cvllanguagemanager.h"
#include "widgets/vllabel.h"

R7SScreenListCell::R7SScreenListCell(QWidget* parent) : FilterListCell(parent) {
    // The list delegate's style rules select this name and containerWidget below, so renaming
    // either one loses the highlight and hover colours.
    if (objectName().isEmpty()) setObjectName(QStringLiteral("R7SScreenListCell"));
    resize(258, 40);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("containerWidget"));
    container->setGeometry(0, 0, 258, 40);
    m_base = new R7SScreenBaseListcell(container);
    m_base->setObjectName(QStringLiteral("r7sscreen_list_base_cell"));
    m_base->setGeometry(22, 1, 175, 40);
    m_base->setFixedSize(175, 40);
    m_icon = new VLLabel(container);
    m_icon->setObjectName(QStringLiteral("cell_right_logo"));
    m_icon->setGeometry(224, 11, 20, 20);
    m_icon->setFixedSize(20, 20);
    CVLLanguageManager::getInstance()->addListener(this);
}

R7SScreenListCell::~R7SScreenListCell() { CVLLanguageManager::getInstance()->removeListener(this); }

void R7SScreenListCell::setRoomUser(const RoomUserInfo& user) {
    m_user = user;
    m_base->setName(QString::fromStdU16String(user.DisplayName));
}

void R7SScreenListCell::setIconState(int state) { m_icon->setQssState(state, true); }

RoomUserInfo R7SScreenListCell::userInfo() const { return m_user; }

long R7SScreenListCell::userId() const { return static_cast<long>(m_user.UserID); }
