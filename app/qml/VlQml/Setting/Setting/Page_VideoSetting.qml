// The video page: a stand-in with the page protocol until its content lands.
import QtQuick 2.15

SettingPlaceholderPage {
    objectName: "Page_VideoSetting"
    titleKey: "VL10419"
    titleDefault: "视频"
}
