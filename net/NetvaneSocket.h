// The tool's one UDP socket, bound to the chosen adapter.
#pragma once

#include <cstdint>
#include <string>

#include "platform/AsyncSocket.h"

namespace netvane {

// Whoever takes in the datagrams (the main dialog).
class IDatagramSink {
public:
    virtual ~IDatagramSink() = default;
    virtual void ProcessDatagram(const std::uint8_t* buffer, int length,
                                 const std::string& senderAddress, unsigned senderPort) = 0;
};

class CNetvaneSocket : public CAsyncSocket {
public:
    ~CNetvaneSocket() override;
    // Reads one datagram into a RECEIVE_BUFFER_SIZE buffer and hands it to m_pSink.
    void OnReceive(int errorCode) override;

    IDatagramSink* m_pSink = nullptr;  // the intake (the main dialog); none: dropped
};

// Opens `socket` so that it sends out of, and receives every unicast and broadcast datagram
// that arrives on, the adapter whose address is `addressText`: an AF_INET datagram socket
// restricted to that interface and bound to 0.0.0.0 with a port the system picks, with a
// receive buffer sized for a few hundred replies. FALSE (socket closed) when the address is
// not a dotted IPv4 address of a present adapter or any step fails.
BOOL OpenAdapterSocket(CAsyncSocket& socket, const char* addressText);

// Sends to a dotted/packed IPv4 destination; the result is the platform's.
int SendToAddress(CAsyncSocket& socket, const std::uint8_t* bytes, int length,
                  std::uint32_t addressHostOrder, std::uint16_t port);

}  // namespace netvane
