/*
 * Gives list items their key and order: the key is the user id in decimal, but the comparison is
 * numeric, so 9 comes before 10 although "9" is the greater string.
 */
#include "devices/screens/r7sscreenlistcelldata.h"

#include <QDebug>

#include "shell/logcategories.h"

QString R7SScreenListCellData::key() const { return QString::number(m_user.UserID); }

bool R7SScreenListCellData::lessThan(VLListViewData* other) {
    auto* data = dynamic_cast<R7SScreenListCellData*>(other);
    if (data == nullptr) {
        qCDebug(lcMeeting) << "R7SScreenListCellData compare's data is nullptr";
        return false;
    }
    return m_user.UserID < data->m_user.UserID;
}
