// What a CAsyncSocket talks to: the kernel, or whatever an installed factory supplies (an
// in-memory network in tests).
#pragma once

#include <netinet/in.h>

#include <cerrno>

#include <cstdint>
#include <memory>

class CAsyncSocket;

namespace platform {

class SocketBackend {
public:
    explicit SocketBackend(CAsyncSocket* owner) : m_owner(owner) {}
    virtual ~SocketBackend() = default;
    SocketBackend(const SocketBackend&) = delete;
    SocketBackend& operator=(const SocketBackend&) = delete;
    // Each returns -1 (or false) with `err` set on failure.
    virtual bool bindToDevice(const char* name, int& err) = 0;
    virtual bool bind(std::uint32_t address, std::uint16_t port, int& err) = 0;
    virtual int sendTo(const void* buf, int len, const sockaddr_in& to, int flags, int& err) = 0;
    virtual int receiveFrom(void* buf, int len, sockaddr_in& from, int flags, int& err) = 0;
    virtual bool setSockOpt(int level, int option, const void* value, int len, int& err) = 0;
    virtual bool getSockName(sockaddr_in& name) const = 0;
    // `len` is the room in `value`, then the answer's length. Not every back-end has options.
    virtual bool getSockOpt(int /*level*/, int /*option*/, void* /*value*/, int& /*len*/,
                            int& err) const {
        err = ENOPROTOOPT;
        return false;
    }

protected:
    CAsyncSocket* m_owner;
};

class ISocketBackendFactory {
public:
    virtual ~ISocketBackendFactory() = default;
    // The back-end of a new socket of `type` for `owner`; nullptr with `err` set when it
    // cannot be made.
    virtual std::unique_ptr<SocketBackend> Create(CAsyncSocket* owner, int type, int& err) = 0;
};

// While a factory is installed, every socket made afterwards gets its back-end from it, and
// AfxSocketInit succeeds. nullptr restores kernel sockets. Not owned.
void SetSocketBackendFactory(ISocketBackendFactory* factory);
ISocketBackendFactory* GetSocketBackendFactory();

}  // namespace platform
