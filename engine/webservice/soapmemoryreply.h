// Serves a proxy call's HTTP reply from memory instead of a socket: the
// request is written to nowhere and the given bytes are read as the reply.
// For the fuzz targets and benchmarks of the reply readers; one context, one
// thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "stdsoap2.h"

class CSoapMemoryReply {
public:
    // Takes over the context's transport; `soap->user` points here after.
    explicit CSoapMemoryReply(struct soap* soap) {
        soap->user = this;
        soap->fopen = &Open;
        soap->fsend = &Send;
        soap->frecv = &Recv;
        soap->fclosesocket = &CloseSocket;
        soap->fshutdownsocket = &Shutdown;
        soap->fpoll = &Poll;
    }
    // The bytes the next call reads; they must outlive it.
    void Set(const char* data, size_t size) {
        m_data = data;
        m_size = size;
        m_pos = 0;
    }

private:
    static CSoapMemoryReply* Self(struct soap* soap) { return static_cast<CSoapMemoryReply*>(soap->user); }
    static SOAP_SOCKET Open(struct soap* soap, const char*, const char*, int) {
        Self(soap)->m_pos = 0;
        return kSocket;
    }
    static int Send(struct soap*, const char*, size_t) { return SOAP_OK; }
    static size_t Recv(struct soap* soap, char* buffer, size_t size) {
        CSoapMemoryReply* self = Self(soap);
        const size_t n = std::min(size, self->m_size - self->m_pos);
        if (n > 0) std::memcpy(buffer, self->m_data + self->m_pos, n);
        self->m_pos += n;
        return n;
    }
    static int CloseSocket(struct soap*, SOAP_SOCKET) { return SOAP_OK; }
    static int Shutdown(struct soap*, SOAP_SOCKET, int) { return SOAP_OK; }
    static int Poll(struct soap*) { return SOAP_OK; }

    static constexpr SOAP_SOCKET kSocket = 42;
    const char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
};
