// UDP socket whose read readiness calls OnReceive on the UI thread, one datagram per call.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <string>

#include "platform/Types.h"

enum : long { FD_READ = 0x01, FD_WRITE = 0x02 };
constexpr int SOCKET_ERROR = -1;

namespace platform {
class SocketBackend;
}

class CAsyncSocket {
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Socket() + Bind(port, address). A failed bind closes the new socket again.
    BOOL Create(UINT port = 0, int type = SOCK_DGRAM, long events = FD_READ | FD_WRITE,
                const char* address = nullptr);
    // Creates an AF_INET socket of `type` and asks for read notifications.
    BOOL Socket(int type = SOCK_DGRAM, long events = FD_READ | FD_WRITE);
    // Keeps the socket to one network interface (must come before Bind): it sends out of that
    // interface and receives only what arrived on it, on every kernel (see net/InterfaceSocket.h).
    BOOL BindToDevice(const char* interfaceName);
    // Binds to a dotted IPv4 address (nullptr or "" = any) and a port (0 = system's choice).
    BOOL Bind(UINT port, const char* address);
    void Close();
    bool IsOpen() const;

    int SendTo(const void* buf, int len, const sockaddr* to, int toLen, int flags = 0);
    int SendTo(const void* buf, int len, UINT port, const char* address, int flags = 0);
    // Reads one datagram. Returns its length, or SOCKET_ERROR when the receive failed or the
    // datagram was longer than `len` (it is then discarded whole).
    int ReceiveFrom(void* buf, int len, std::string& address, UINT& port, int flags = 0);
    BOOL SetSockOpt(int option, const void* value, int valueLen, int level = SOL_SOCKET);
    // `*valueLen` is the room in `value` and becomes the length of the answer.
    BOOL GetSockOpt(int option, void* value, int* valueLen, int level = SOL_SOCKET);
    BOOL GetSockName(std::string& address, UINT& port) const;
    int GetLastError() const { return m_lastError; }

    virtual void OnReceive(int errorCode);

private:
    std::unique_ptr<platform::SocketBackend> m_backend;
    int m_lastError = 0;
};
