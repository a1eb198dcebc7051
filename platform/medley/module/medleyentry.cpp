// Module entry of the media stand-ins: one class per outside component.
#include "audiodevice.h"
#include "audiogroup.h"
#include "avdevmanager.h"
#include "cameracontrol.h"
#include "mediagraber.h"
#include "multiavmp.h"
#include "recordfilewriter.h"
#include "remoterender.h"
#include "screenrecorder.h"
#include "sdk/kvplugin.h"
#include "videodevice.h"
#include "vnchost.h"
#include "vncview.h"
#include "wexplorer.h"

namespace {

using medley::Create;

// Each row ties a class name and class ID to the Create instance that makes the object. All three
// have to name the same component, since the compiler does not notice a row whose ID and class
// differ. A new component needs its header above and a row here.
const KvClassEntry kClasses[] = {
    {u"AudioDevice", &CLSID_AudioDevice, nullptr, &Create<medley::CAudioDevice>},
    {u"VideoDevice", &CLSID_VideoDevice, nullptr, &Create<medley::CVideoDevice>},
    {u"RemoteVideoRenderManager", &CLSID_RemoteVideoRenderManager, nullptr, &Create<medley::CRemoteRender>},
    {u"AVDevManager", &CLSID_AVDevManager, nullptr, &Create<medley::CAVDevManager>},
    {u"MultiAVMP", &CLSID_MultiAVMP, nullptr, &Create<medley::CMultiAVMP>},
    {u"MediaGraber", &CLSID_MediaGraber, nullptr, &Create<medley::CMediaGraber>},
    {u"VncHostMP", &CLSID_VncHostMP, nullptr, &Create<medley::CVncHost>},
    {u"VncViewMP", &CLSID_VncViewMP, nullptr, &Create<medley::CVncView>},
    {u"WExplorer", &CLSID_WExplorer, nullptr, &Create<medley::CWExplorer>},
    {u"WCameraControl", &CLSID_WCameraControl, nullptr, &Create<medley::CCameraControl>},
    {u"ScreenRecorder", &CLSID_ScreenRecorder, nullptr, &Create<medley::CScreenRecorder>},
    {u"AudioGroup", &CLSID_AudioGroup, nullptr, &Create<medley::CAudioGroup>},
    {u"RecordFileWriter", &CLSID_RecordFileWriter, nullptr, &Create<medley::CRecordFileWriter>},
};

// The class count is worked out from the array, so a new row needs no change here. The %s in the
// message is a placeholder; the version stands as a string of its own.
const FRAMEWORKSDK::KvModuleInfo kModule = {kClasses,        sizeof kClasses / sizeof kClasses[0],      "Medley",
                                            "medley/medley", "Create Medley Component,Version = %s.\n", "01.00.00.01"};

}  // namespace

// Hands over the module description, which points to the class table; both are static constants
// and stay valid while the module is loaded.
KV_PLUGIN_MODULE(kModule)
