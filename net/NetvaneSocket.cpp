// The tool's UDP socket: receiving into the dialog, opening on one adapter, sending.
#include "net/NetvaneSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/Host.h"
#include "protocol/Framing.h"

namespace netvane {

CNetvaneSocket::~CNetvaneSocket() {
    Close();
}

void CNetvaneSocket::OnReceive(int errorCode) {
    std::uint8_t buffer[RECEIVE_BUFFER_SIZE];
    std::string address;
    UINT port = 0;
    // The length is -1 when the receive failed or the datagram did not fit; the intake
    // decides what that means.
    const int length = ReceiveFrom(buffer, sizeof buffer, address, port);
    if (m_pSink != nullptr)
        m_pSink->ProcessDatagram(buffer, length, address, port);
    CAsyncSocket::OnReceive(errorCode);
}

BOOL OpenAdapterSocket(CAsyncSocket& socket, const char* addressText) {
    socket.Close();
    if (addressText == nullptr)
        return FALSE;
    in_addr parsed;
    if (inet_pton(AF_INET, addressText, &parsed) != 1)
        return FALSE;
    const std::string device = InterfaceForAddress(addressText);
    if (device.empty())
        return FALSE;

    // Bound to the unicast address, the socket would never see replies sent to
    // 255.255.255.255. Bound to the interface and to 0.0.0.0 it takes both, and its limited
    // broadcasts leave through that interface.
    if (!socket.Socket(SOCK_DGRAM, FD_READ | FD_WRITE) || !socket.BindToDevice(device.c_str())) {
        socket.Close();
        return FALSE;
    }
    // Room for a few hundred replies that arrive at once; best effort.
    const int receiveBuffer = 1 << 20;
    socket.SetSockOpt(SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (geteuid() == 0) {
        // Lifts the rmem_max cap; only a privileged process may.
        socket.SetSockOpt(SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer);
    }
    if (!socket.Bind(0, "0.0.0.0")) {
        socket.Close();
        return FALSE;
    }
    return TRUE;
}

int SendToAddress(CAsyncSocket& socket, const std::uint8_t* bytes, int length,
                  std::uint32_t addressHostOrder, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(addressHostOrder);
    return socket.SendTo(bytes, length, reinterpret_cast<const sockaddr*>(&to), sizeof to, 0);
}

}  // namespace netvane
