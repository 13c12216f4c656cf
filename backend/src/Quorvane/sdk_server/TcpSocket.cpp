#include "Quorvane/sdk_server/TcpSocket.h"

#include <sys/socket.h>

namespace rawc::com {

void TcpSocket::SetSendBufferSize(int bytes) {
    ::setsockopt(getHandle(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof(bytes));
}

void TcpSocket::ResetOnDisconnect() {
    const linger abortive{1, 0};
    ::setsockopt(getHandle(), SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
}

}  // namespace rawc::com
