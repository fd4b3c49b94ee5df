/*
 * Drives the program's main dialog for end-to-end tests. The constructor installs a prompt handler
 * that records every message and question into boxes and answers each question with false, and the
 * destructor clears it again. Waits pump the event loop through processEventsUntil until the
 * dialog is idle or enough datagrams are taken. The list accessors read the model of the
 * deviceList view, in which columns 0 to 3 hold name, model, MAC and IP.
 */
#include "tests/e2e/NetworkWindow.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QAbstractItemView>

#include "tests/support/EventLoopWait.h"
#include "tests/support/WindowDriver.h"
#include "ui/IpAddressEdit.h"
#include "ui/Prompt.h"

namespace netvane::testing {

NetworkWindow::NetworkWindow() {
    ui::PromptHandler handler;
    handler.message = [this](const QString& text) { boxes.push_back(text.toStdString()); };
    handler.ask = [this](const QString& text) {
        boxes.push_back(text.toStdString());
        // False is a No, so a run that asks a question does not go on.
        return false;
    };
    ui::setPromptHandler(handler);
}

NetworkWindow::~NetworkWindow() {
    ui::setPromptHandler({});
}

void NetworkWindow::open(bool shown) {
    dlg.checkHost();
    if (shown)
        showWindow(dlg);
    dlg.start();
}

bool NetworkWindow::waitIdle(int limitMs) {
    return processEventsUntil([this] { return !dlg.busy(); }, limitMs);
}

bool NetworkWindow::clickAndWait(const char* name, int limitMs) {
    return clickButton(dlg, name) && waitIdle(limitMs);
}

bool NetworkWindow::waitUntilTaken(long count, int limitMs) {
    return processEventsUntil([this, count] { return taken() >= count; }, limitMs);
}

unsigned NetworkWindow::port() const {
    sockaddr_in name{};
    socklen_t length = sizeof name;
    // Gives 0 when the socket is closed or getsockname fails; otherwise the bound port in host
    // order.
    if (socket.descriptor() < 0 ||
        getsockname(socket.descriptor(), reinterpret_cast<sockaddr*>(&name), &length) != 0)
        return 0;
    return ntohs(name.sin_port);
}

const QAbstractItemModel& NetworkWindow::model() const {
    // The deviceList view must exist, as it is dereferenced without a check.
    return *dlg.findChild<QAbstractItemView*>(QStringLiteral("deviceList"))->model();
}

int NetworkWindow::rowCount() const {
    return model().rowCount();
}

std::string NetworkWindow::cell(int row, int column) const {
    return model().data(model().index(row, column)).toString().toStdString();
}

std::vector<Row> NetworkWindow::rows() const {
    std::vector<Row> out;
    for (int i = 0; i < rowCount(); ++i)
        out.push_back({cell(i, 0), cell(i, 1), cell(i, 2), cell(i, 3)});
    return out;
}

int NetworkWindow::rowOfMac(const std::string& mac) const {
    for (int i = 0; i < rowCount(); ++i) {
        if (cell(i, 2) == mac)
            return i;
    }
    // -1 when no row shows the MAC, compared in its shown dashed form.
    return -1;
}

void NetworkWindow::setAddress(const char* field, std::uint32_t address) {
    // An unknown field name is silently ignored.
    if (auto* edit = child<ui::IpAddressEdit>(dlg, field))
        edit->setAddress(address);
}

}  // namespace netvane::testing
