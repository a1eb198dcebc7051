// VideoImageData: the frame holder of one video source. The render manager
// calls frameCallback with every decoded frame on its media thread; the
// holder converts it straight into a QImage and hands it to the UI thread,
// where updateImage is emitted. At most one frame waits for the UI thread;
// a newer frame replaces it and counts as dropped. Holders are shared
// through VideoImageDataMgr and deleted by the collector only.
//
// Tiles tell the holder how big they are: a frame that every tile shows
// smaller than it is gets converted at the largest size shown, so only the
// pixels shown are read and converted: its luma sampled by nearest pixels as
// the tile's painter would draw the whole frame there (the same picture), its
// chroma at half that resolution, as an I420 picture of that size carries
// it. Without a tile, or when any tile shows the frame at its size or
// larger, the image holds the frame's own pixels. Each image carries the
// size of the frame it came from (frameSize).
//
// Thread: frameCallback on any thread; everything else on the UI thread.
#pragma once

#include <QImage>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <functional>
#include <vector>

#include "config/velmoragcdata.h"
#include "medley/mediainterfaces.h"
#include "video/nearestrowsampler.h"

class VideoImageData : public QObject, public VelmoraGcData {
    Q_OBJECT
public:
    // Seconds since 1970; tests replace it. Any thread.
    using Clock = std::function<int64_t()>;
    static void setClock(Clock clock);
    static int64_t now();

    // A holder handed to the collector at once (VideoImageDataMgr's).
    static VideoImageData* create();
    ~VideoImageData() override;

    static int frameCallback(void* userData, const BITMAPINFOHEADER* info, const BYTE* data, DWORD size);

    // The size of the widget a tile (by its number) draws the frames into;
    // removeView when it stops. UI thread.
    void setViewSize(DWORD viewer, const QSize& size);
    void removeView(DWORD viewer);
    // The size the next frame of w x h is converted at. Any thread.
    QSize convertSize(int w, int h) const;
    // The size of the frame an image was converted from; the image's own
    // size when it carries none.
    static QSize frameSize(const QImage& image);

    // Lets go of every converted frame and conversion buffer; done when the
    // last tile releases the holder, which then waits out the collector's
    // grace period holding no pictures. Any thread.
    void releaseFrames();
    bool holdsFrames() const;

    void setRenderHandle(int handle) { m_renderHandle = handle; }
    int renderHandle() const { return m_renderHandle; }

    // Frames converted, frames replaced before the UI thread took them, and
    // frames refused (bad size, short data).
    quint64 convertedCount() const { return m_converted; }
    quint64 droppedCount() const { return m_dropped; }
    quint64 rejectedCount() const { return m_rejected; }

signals:
    void updateImage(QImage img);

protected:
    int64_t currentTime() const override;

private:
    VideoImageData();
    void convert(const BITMAPINFOHEADER& info, const BYTE* data, DWORD size);
    void deliver();

    mutable QMutex m_mutex;
    mutable QMutex m_viewLock;   // guards m_views only, never held while converting
    QMap<DWORD, QSize> m_views;  // tile number -> widget size
    std::vector<int> m_columns;  // source column of each column shown
    std::vector<int> m_rows;     // source row of each row shown
    int m_columnsFrom = 0;       // the frame width m_columns was made for
    int m_rowsFrom = 0;          // the frame height m_rows was made for
    NearestRowSampler m_lumaSampler;
    NearestRowSampler m_chromaSampler;
    std::vector<uint8_t> m_sampled[3];  // Y, U, V planes (I420) of a band of the picture shown
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    QImage m_pool[3];          // conversion targets, reused once no tile holds them
    QSize m_poolFrameSize[3];  // the frame size each target's text names
    QImage m_pending;          // converted, not yet taken by the UI thread
    bool m_hasPending = false;
    std::atomic<int> m_renderHandle{0};
    std::atomic<quint64> m_converted{0};
    std::atomic<quint64> m_dropped{0};
    std::atomic<quint64> m_rejected{0};
};
