// A datagram link that passes everything through to another one and counts the datagrams it
// hands to the window, so that a test knows when what it sent has been taken.
#pragma once

#include <cstdint>
#include <string>

#include "ui/RunController.h"

namespace netvane::testing {

class CountingLink : public ui::DatagramLink {
public:
    explicit CountingLink(ui::DatagramLink& inner) : m_inner(inner) {
        m_inner.onDatagram = [this](const std::uint8_t* bytes, int length) {
            ++m_taken;
            if (onDatagram)
                onDatagram(bytes, length);
        };
    }
    ~CountingLink() override { m_inner.onDatagram = nullptr; }

    bool open(const std::string& interfaceName, std::string& error) override {
        return m_inner.open(interfaceName, error);
    }
    void close() override { m_inner.close(); }
    void send(const std::uint8_t* bytes, int length, std::uint32_t address,
              std::uint16_t port) override {
        m_inner.send(bytes, length, address, port);
    }

    // Datagrams handed to the window so far (failed receives included, as the window gets them).
    long taken() const { return m_taken; }

private:
    ui::DatagramLink& m_inner;
    long m_taken = 0;
};

}  // namespace netvane::testing
