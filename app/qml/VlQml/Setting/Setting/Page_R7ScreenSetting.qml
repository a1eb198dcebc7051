// A page reached only as the window's first page; its operations only log.
import QtQuick 2.15

SettingPlaceholderPage {
    objectName: "Page_R7ScreenSetting"
}
