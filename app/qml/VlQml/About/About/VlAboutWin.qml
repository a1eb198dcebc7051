// The About window: product name and version, a notice and the web address.
import QtQuick 2.15
import QtQuick.Window 2.15
import Controls 1.0
import Globle 1.0

VlWindow {
    id: aboutWin

    objectName: "VlAboutWin"
    width: 450 + GlobalStyle.gDropShadowSize * 2
    height: 260 + GlobalStyle.gDropShadowSize * 2
    title: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL10140", "关于")
    titleBar: null

    Component {
        id: comTitle
        VlWindowTitle {
            titleText: aboutWin.title
            maxEnable: false
            minEnable: false
        }
    }
    Component {
        id: comContent
        VlContent {
            Column {
                anchors.centerIn: parent
                spacing: 12
                Text {
                    objectName: "aboutProduct"
                    anchors.horizontalCenter: parent.horizontalCenter
                    font.pixelSize: 18
                    text: "Velmora " + O_ConfigMgr.clientConfig().version.substring(0, 8)
                }
                Text {
                    objectName: "aboutNotice"
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: "#666666"
                    text: O_VlLan.lanValue(O_VlLan.curLanIndex, "VL90891", qsTr("版权所有 © Velmora。保留所有权利。"))
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: "#666666"
                    text: "https://www.velmora.com"
                }
            }
        }
    }

    Connections {
        target: O_vlAboutWinMgr
        function onSignalShow() {
            aboutWin.titleBar = comTitle
            aboutWin.content = comContent
            aboutWin.x = O_vlScreen.priX + (O_vlScreen.priW - aboutWin.width) / 2
            aboutWin.y = O_vlScreen.priY + (O_vlScreen.priH - aboutWin.height) / 2
            aboutWin.visible = true
            aboutWin.preShow()
        }
        function onSignalActive() { aboutWin.requestActivate() }
        function onSignalClose() { aboutWin.preClose() }
        function onSignalImmediateClose() { aboutWin.immediateClose() }
        function onSignalMinimize() { aboutWin.showMinimized() }
    }
    onSignalRealShow: O_vlAboutWinMgr.setShowState(true)
    onSignalRealClose: {
        titleBar = null
        content = null
        hide()
        O_vlAboutWinMgr.setShowState(false)
    }
}
