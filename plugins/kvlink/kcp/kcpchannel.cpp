#include "kvlink/kcp/kcpchannel.h"

#include <utility>

CKcpChannel::CKcpChannel(Clock clock) : clock_(std::move(clock)) {}

CKcpChannel::~CKcpChannel() { Release(); }

uint32_t CKcpChannel::Now() const { return ReadClock(clock_); }

bool CKcpChannel::Create(void* user, KcpOutputFn output) {
    if (kcp_) {
        return false;
    }
    kcp_ = ikcp_create(kConversation, user);
    ikcp_setoutput(kcp_.get(), output);
    ikcp_wndsize(kcp_.get(), kWindow, kWindow);
    ikcp_nodelay(kcp_.get(), 1, kUpdateInterval, 2, 1);
    kcp_->rx_minrto = kMinRto;
    kcp_->fastresend = kFastResend;
    kcp_->stream = 0;
    ikcp_update(kcp_.get(), Now());
    nextUpdate_ = ikcp_check(kcp_.get(), Now());
    return true;
}

void CKcpChannel::Release() {
    ikcp_release(kcp_);
    nextUpdate_ = 0;
    scratch_.clear();
    scratch_.shrink_to_fit();
}

void CKcpChannel::Update() {
    if (!kcp_) {
        return;
    }
    for (;;) {
        ikcp_update(kcp_.get(), Now());
        const uint32_t now = Now();
        nextUpdate_ = ikcp_check(kcp_.get(), now);
        if (static_cast<int32_t>(nextUpdate_ - now) > 0) {
            break;
        }
        // A resend falls due between two flush times, but the block flushes
        // only on its own interval: updating again before then does nothing
        // and would spin until the clock gets there.
        if (static_cast<int32_t>(kcp_->ts_flush - now) > 0) {
            nextUpdate_ = kcp_->ts_flush;
            break;
        }
    }
}

HRESULT CKcpChannel::Send(const uint8_t* data, uint32_t length) {
    if (!kcp_ || length > 0x7FFFFFFFu) {
        return E_FAIL;
    }
    return ikcp_send(kcp_.get(), data, static_cast<int>(length)) < 0 ? E_FAIL : S_OK;
}

int CKcpChannel::Input(const uint8_t* data, size_t length, const MessageSink& sink) {
    if (!kcp_ || data == nullptr || length == 0 || length > 0x7FFFFFFF) {
        return 0;
    }
    ikcp_input(kcp_.get(), data, static_cast<long>(length));
    if (scratch_.size() < kReceiveScratch) {
        scratch_.resize(kReceiveScratch);
    }
    int delivered = 0;
    for (;;) {
        const int size = ikcp_peeksize(kcp_.get());
        if (size < 0) {
            break;
        }
        // A peer may send messages larger than the usual scratch; leaving one
        // in the queue would stop every later message for good.
        if (static_cast<size_t>(size) > scratch_.size()) {
            scratch_.resize(static_cast<size_t>(size));
        }
        const int got = ikcp_recv(kcp_.get(), scratch_.data(), static_cast<int>(scratch_.size()));
        if (got < 0) {
            break;
        }
        if (got == 0) {
            continue;  // an empty message carries nothing to deliver
        }
        ++delivered;
        if (sink && !sink(scratch_.data(), got)) {
            break;
        }
    }
    if (scratch_.size() > kReceiveScratch) {
        scratch_.resize(kReceiveScratch);
        scratch_.shrink_to_fit();
    }
    return delivered;
}

uint32_t CKcpChannel::UnackedBytes() const { return kcp_ ? kcp_->unacked_bytes : 0; }

bool CKcpChannel::IsBlocked(int32_t limit) const {
    return static_cast<int64_t>(limit) < static_cast<int64_t>(UnackedBytes());
}
