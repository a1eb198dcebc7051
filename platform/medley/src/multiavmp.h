// Streaming component: records every stream it is asked to send (sources)
// and to receive. When the server address is a media server's
// ("MEDIA:host:port"), a thread of its own connects to it, sends the frames
// of each video source, the microphone's sound of each audio device source
// (Opus, one packet per 20 ms) and the receive requests, hands the frames
// received to the remote render manager's renders, and decodes the sound
// received into the audio device's playback stream that StartRecv names
// (and to a data sink set for that stream).
//
// The notify record hears 1 when the connection is made and 0 when it cannot
// be made or drops; the thread tries again with growing pauses, and after
// each new connection asks again for every stream it was asked to receive.
// Outgoing sound goes before pictures, and nothing waits longer than
// kMaxSendAgeMs (MediaSendQueue); each sound and picture message is stamped
// with its stream's sequence number and the capture time on this clock.
//
// When the server offers datagrams ("UDPO"), the thread says hello by
// datagram and, once answered, sends sound and pictures by datagram; with no
// answer within kDatagramAnswerMs (a blocked port, a NAT that drops them) it
// stays on the stream connection and logs why. Control stays on the stream.
// Hellos go on every second; when they stay unanswered (a NAT mapping lost,
// a firewall changed) media go back to the stream connection ("UDPX") and
// datagrams are tried again later (DatagramPath).
//
// A picture source sends only while the server says somebody receives its
// stream ("VIEW"); on a new connection, and while there is none, it is idle.
//
// The component's interface, its senders, receivers and viewers are in
// multiavmp.cpp; the stream connection and the datagram path (transport) in
// multiavmpnet.cpp; feedback, rate control and resending in hopcontrol.cpp
// and medley/mediafeedback.h; the sound's jitter buffer in voicejitter.cpp.
// Each message is parsed once where it enters and handed on with its head.
//
// Where the server speaks feedback on datagrams (HopControl), the uplink's
// estimate sets the picture sources' rate and the pacer (sound first), lost
// picture datagrams are resent when the server asks, and pictures the
// server's datagrams lost wait a little for theirs (PictureOrder) before a
// key frame is asked for.
#pragma once

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framesource.h"
#include "hopcontrol.h"
#include "inputport.h"
#include "medley/capturetap.h"
#include "medley/datagramproof.h"
#include "medley/mediadatagram.h"
#include "medley/mediafeedback.h"
#include "medley/mediainterfaces.h"
#include "medley/mediaqueue.h"
#include "medley/opusvoice.h"
#include "medley/playstream.h"
#include "medley/voicejitter.h"
#include "medleycomponent.h"
#include "nexel32/grainnotify.h"

namespace medley {

struct IMedleyVideoControl;

class CMultiAVMP : public IMultiAVMP, public IMedleyInputPort, public CMedleyComponent {
public:
    CMultiAVMP(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"MultiAVMP", outer, host) {
        TraceTo("medley/multiavmp");
    }
    ~CMultiAVMP() override;
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT Init(IAudioDevice* audio, IVideoRenderManager* remoteRender, ISessionManager2* sessions) override;
    HRESULT SetMediaServer(const GUID& server, DWORD userId, DWORD checkCode, WORD appId, const char* addr,
                           const GRAIN_NOTIFY* notify) override;
    HRESULT Stop() override;
    HRESULT AddStreamSource(DWORD kind, DWORD index, IUnknown* device) override;
    HRESULT RemoveStreamSource(DWORD kind, DWORD index) override;
    HRESULT Shutdown() override;
    HRESULT SetAutoAdjust(DWORD kind, DWORD index, DWORD value) override;
    HRESULT SetVideoLimits(DWORD index, const DWORD* limits) override;
    HRESULT StartRecv(DWORD userId, DWORD kind, DWORD index, DWORD stream) override;
    HRESULT StopRecv(DWORD userId, DWORD kind, DWORD index) override;
    HRESULT GetUnknownAudioUser(DWORD* record) override;
    HRESULT SetReusePort(DWORD reuse) override;
    HRESULT SetMediaDataSink(DWORD userId, DWORD param, BYTE mediaType, BYTE mediaId, IMediaDataSink* sink) override;
    HRESULT SetRecvParam(DWORD userId, DWORD kind, DWORD index, DWORD value) override;
    // Remote control (multiavmp_input.cpp).
    bool SendInput(DWORD toUser, BYTE channel, const InputEvent& event) override;
    void SetInputSink(InputSink sink) override;

    // Lip sync: the sender's capture time (its clock, the one its pictures
    // carry) of the sound of that user now played; false before any. A
    // picture captured later than that waits; pictures keep within 80 ms of
    // the sound when held to it.
    bool SoundPlayingCaptureMs(DWORD userId, BYTE channel, uint32_t* captureMs);
    // The same for any sound stream of the user: what the user's pictures
    // are held to.
    bool SoundPlayingOf(DWORD userId, uint32_t* captureMs);
    // How long that user's sound waits in the receive buffer now, in ms (0
    // when none is received).
    int SoundPlayoutDelayMs(DWORD userId, BYTE channel);

private:
    // Encodes one audio device's captured blocks (the device's thread).
    struct AudioSender : IAudioDataSink {
        CMultiAVMP* owner = nullptr;
        BYTE channel = 0;
        VoiceEncoder encoder;
        IMedleyCaptureTap* tap = nullptr;  // held while attached; null: a plain data sink
        bool discontinuous = false;
        std::vector<int16_t> pending;
        std::vector<uint8_t> packet;
        uint32_t sequence = 0;
        long OnAudioData(BYTE* data, DWORD length, uintptr_t userData) override;
    };
    // One remote user's sound (the network thread, under m_audioLock).
    struct AudioReceiver {
        DWORD stream = 0;
        // Played from here at the speaker's pace.
        std::shared_ptr<VoiceJitterBuffer> jitter;
        VoiceDecoder decoder;  // for the data sink, as the packets come
        std::vector<int16_t> samples;
    };
    struct DataSink {
        IMediaDataSink* sink = nullptr;
        DWORD param = 0;
    };
    void HandAudioSource(DWORD index, IUnknown* device, bool on);
    void OnVoice(const MediaFrameHead& head, const uint8_t* packet);
    void SendControl(uint32_t fourcc, DWORD userId, BYTE channel, uint8_t kind);
    void DropSources();
    void HandVideoSource(DWORD index, IUnknown* device, bool on);
    // Lets the remote render's streams ask their senders for key frames.
    void HookKeyRequests(IVideoRenderManager* render, bool on);
    // The remote render drops what it has not shown yet of these renders
    // (pictures held for their sound could come due a second later).
    void DropPictures(const std::vector<int>& renders);
    // The video source of index as its control, with a reference; or null.
    IMedleyVideoControl* VideoControl(DWORD index);
    void Send(std::string message);
    void StopNetwork();
    void RunNetwork(std::string host, unsigned short port);
    // One connection's life; false when asked to stop.
    bool Serve(int fd);
    // Waits ms or until asked to stop; false when asked to stop.
    bool Pause(int ms);
    void Report(bool connected);
    // Whether the picture stream of a message's (user, channel) was asked for.
    bool AskedFor(const MediaFrameHead& head);
    void StartQueueLocked();
    void AskKeyFramesLocked();
    void CallKeySources();
    // A whole picture; byDatagram: it may wait for one missing before it,
    // which may still be resent.
    void OnReceived(const std::string& message, const MediaFrameHead& head, bool byDatagram = false);
    // Hands on a picture in order (the network thread).
    void ShowPicture(const std::string& message, const MediaFrameHead& head, bool afterGap);
    // Pictures whose wait for a resend is over; how long until the next is
    // (-1: none waits).
    int FlushPictures();
    // Tells the picture sources what the link leaves them, when it moved
    // (outside every lock, as CallKeySources).
    void CallRateSources();
    // The server's word on how many receive our picture stream of channel.
    void OnViewers(BYTE channel, uint32_t count);
    // Nobody known to receive anything: a new or lost connection.
    void ForgetViewers();
    // Tells each source whose viewers changed whether it is watched.
    void CallViewedSources();
    // Tells the source of channel, if any, what is known now.
    void ApplyViewed(BYTE channel);
    uint32_t NowMs() const;
    // Asks the sender of (user, channel) for a key frame, at most once in
    // kKeyAskGapMs: one loss is often seen by several pictures.
    // why: for the log.
    void AskKeyFrame(DWORD userId, BYTE channel, const char* why);

    // Media by datagram (the network thread; m_udpPath and m_udp also read
    // by Send under m_netLock).
    void OnDatagramOffer(const MediaFrameHead& head, const uint8_t* payload);
    // A socket connected to the server's datagram port; false when none.
    bool OpenDatagramsLocked();
    void SayDatagramHelloLocked();
    // Says hello again, gives up or tries again; how long until it is due
    // next (-1: never).
    int DatagramTick();
    void ReadDatagrams();
    void CloseDatagrams();
    // Sound and hellos go at once, pictures through the pacer.
    void SendDatagramsLocked(const MediaFrameHead& head, const std::string& message);
    // One datagram out now; media: numbered for the server's reports.
    void SendDatagramLocked(const std::string& datagram, bool media, bool picture);
    // Sends the picture datagrams due; how long until the next (-1: none).
    int SendPacedLocked(uint32_t now);
    // The pacer's floor and burst: a key frame of a still screen still goes
    // in well under a second, and small pictures go at once.
    static constexpr uint32_t kPacerFloor = 48000;
    static constexpr uint32_t kPacerBurst = 4 * (kMaxDatagramPiece + kDatagramTokenSize + kMediaFrameHeadSize);

    IVideoRenderManager* m_pRemoteRender = nullptr;  // one reference
    IAudioDevice* m_pAudio = nullptr;                // one reference
    IAudioPlayStreams* m_pPlay = nullptr;            // one reference; null for a device that takes no sound
    std::atomic<DWORD> m_userId{0};
    std::map<DWORD, std::unique_ptr<AudioSender>> m_audioSenders;  // index -> sender
    std::mutex m_netLock;                                          // what follows
    MediaSendQueue m_queue;
    std::map<std::pair<BYTE, uint8_t>, uint32_t> m_sequence;  // (channel, kind) -> next number
    std::map<std::pair<DWORD, BYTE>, uint32_t> m_lastSeen;    // (user, channel) -> last picture number
    std::map<BYTE, IMedleyFrameSource*> m_keySources;         // channel -> source that makes key frames
    std::set<BYTE> m_ownKeyWanted;                            // channels whose next picture should be a key one
    std::set<BYTE> m_ownCongested;       // of those, channels whose pictures the send queue dropped
    std::map<BYTE, uint32_t> m_viewers;  // channel -> receivers of our pictures, as last told
    std::set<BYTE> m_viewedChanged;      // channels whose sources have not heard that yet
    GRAIN_NOTIFY m_notify{};
    bool m_haveNotify = false;
    int m_reported = -1;  // what the notify record heard last
    bool m_netStop = false;
    bool m_netRunning = false;
    int m_wakeFd[2] = {-1, -1};
    std::map<std::pair<DWORD, BYTE>, int> m_recv;  // (user, channel) -> render
    std::mutex m_audioLock;                        // what follows; held while sound is handed on
    std::map<std::pair<DWORD, BYTE>, std::unique_ptr<AudioReceiver>> m_audioRecv;  // (user, channel)
    std::map<std::pair<DWORD, BYTE>, DataSink> m_audioSinks;                       // (user, channel)
    std::thread m_net;
    std::mutex m_viewedLock;  // held while a source is told; the last word told is the newest

    bool m_init = false;
    IUnknown* m_devices[3][256] = {};

    std::string m_serverHost;         // the network thread's
    sockaddr_storage m_serverAddr{};  // the address connected to; the network thread's
    int m_udp = -1;
    DatagramPath m_udpPath;
    DatagramToken m_udpToken{};
    DatagramKey m_udpKey{};
    unsigned short m_udpPort = 0;
    DatagramPacer m_udpPacer{kPacerFloor, kPacerBurst};       // pictures going out; under m_netLock
    DatagramJoiner m_udpPieces;                               // the network thread's
    std::map<std::pair<DWORD, BYTE>, uint32_t> m_keyAskedMs;  // (user, channel) -> when; under m_netLock
    uint32_t m_rateCheckMs = 0;                               // under m_netLock
    static constexpr uint32_t kRateCheckMs = 1000;
    bool m_serverFeedback = false;  // the offer said so; under m_netLock
    HopControl m_hop{[this](const std::string& line) { Log("%s", line.c_str()); }};  // under m_netLock
    std::map<std::pair<DWORD, BYTE>, PictureOrder> m_pictureOrder;  // by datagram; the network thread's
    InputSinkSlot m_inputSink;
};

}  // namespace medley
