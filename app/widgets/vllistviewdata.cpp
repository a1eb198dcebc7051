/*
 * Supplies the defaults for list items: an empty key, a lessThan that is true for any pair, a
 * description built from the virtual key, and a selected flag.
 */
#include "widgets/vllistviewdata.h"

class VLListViewDataPrivate {
public:
    bool selected = false;
};

VLListViewData::VLListViewData() : d(std::make_unique<VLListViewDataPrivate>()) {}

VLListViewData::~VLListViewData() = default;

QString VLListViewData::key() const { return QString(); }

bool VLListViewData::lessThan(VLListViewData* /*other*/) { return true; }

QString VLListViewData::description() { return QStringLiteral("key: %1;").arg(key()); }

bool VLListViewData::isSelected() { return d->selected; }

void VLListViewData::setSelected(bool selected) { d->selected = selected; }
