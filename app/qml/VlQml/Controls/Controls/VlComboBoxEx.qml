import QtQuick 2.15

// A drop-down box whose entries are shown by their roleText field.
VlIconDropDownBox {
    function entryText(entry) {
        return entry && entry.roleText !== undefined ? String(entry.roleText) : ""
    }
}
