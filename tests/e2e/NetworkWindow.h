// The window as the program makes it, on the kernel's socket and the real clock, for tests and
// figures over a private namespaced network. Its messages and questions are recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/CountingLink.h"
#include "ui/MainDialog.h"
#include "ui/RunIo.h"

class QAbstractItemModel;

namespace netvane::testing {

struct Row {
    std::string name, model, mac, ip;
};

class NetworkWindow {
public:
    NetworkWindow();
    ~NetworkWindow();
    NetworkWindow(const NetworkWindow&) = delete;
    NetworkWindow& operator=(const NetworkWindow&) = delete;

    // As the program starts: the host checks, the window shown (unless `shown` is false), the
    // adapters listed and the start-up discovery begun.
    void open(bool shown = true);
    // Handles events until the window's run has ended; false when `limitMs` passed first.
    bool waitIdle(int limitMs = 60000);
    // A click on the button named `name`, then the run it starts, to its end; false when the
    // button could not be clicked or the run did not end within `limitMs`.
    bool clickAndWait(const char* name, int limitMs = 60000);

    // The local port of the window's socket (0 when it is closed).
    unsigned port() const;
    // Datagrams that the socket has handed to the window so far.
    long taken() const { return link.taken(); }
    // Handles events until `count` datagrams have been taken in all; false when `limitMs`
    // passed first.
    bool waitUntilTaken(long count, int limitMs = 5000);

    // The device list as it shows.
    const QAbstractItemModel& model() const;
    int rowCount() const;
    std::string cell(int row, int column) const;
    std::vector<Row> rows() const;
    int rowOfMac(const std::string& mac) const;

    // Sets an address field of the settings panel (ipv4AddressEdit, subnetMaskEdit, ...).
    void setAddress(const char* field, std::uint32_t address);

    const CDeviceTable& table() const { return dlg.table(); }
    int count() const { return dlg.table().m_nDeviceCount; }

    ui::SocketLink socket;
    CountingLink link{socket};
    ui::PreciseRunTimer timer;
    ui::MainDialog dlg{link, timer};
    // Every message box and question, in order; questions are answered No.
    std::vector<std::string> boxes;
};

}  // namespace netvane::testing
