// Protobuf bodies of the local servers' packets.
#pragma once

#include <google/protobuf/message_lite.h>

#include <QByteArray>

namespace peerproto {

inline QByteArray bytesOf(const google::protobuf::MessageLite& msg) {
    return QByteArray::fromStdString(msg.SerializePartialAsString());
}

template <class T>
bool parse(T* msg, const QByteArray& body) {
    return msg->ParseFromArray(body.constData(), body.size());
}

}  // namespace peerproto
