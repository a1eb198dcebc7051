// The audio device page: a stand-in with the page protocol until its content lands.
import QtQuick 2.15

SettingPlaceholderPage {
    objectName: "Page_AudioSetting"
    titleKey: "VL10508"
    titleDefault: "音频"
}
