/*
 * Starts and stops the helper processes of the end-to-end tests: the device simulator in the peer
 * namespace and tcpdump on the tool's side. Both go through spawnShell, which forks a shell in a
 * process group of its own so that stopProcess and Capture::Stop can signal the whole group.
 * SimProcess writes its INI text to a temporary file, waits for the simulator's start line, then
 * drains its stdout on a detached thread. Capture waits for its file to appear, and Count stops
 * the capture before reading the file back with a second tcpdump.
 */
#include "tests/e2e/E2eSupport.h"
#include "tests/support/RefuseBindToDevice.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace netvane::testing {

namespace {

// Each call gives a new name from the process id and a counter, e.g. /tmp/nvsim-1234-0 and then
// /tmp/nvsim-1234-1, so two captures or configs of one run never share a file.
std::string tempPath(const std::string& stem) {
    static int n = 0;
    return "/tmp/" + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(n++);
}

pid_t spawnShell(const std::string& command, int* stdoutFd) {
    int fds[2] = {-1, -1};
    if (stdoutFd != nullptr && pipe(fds) != 0)
        return -1;
    // With exec the shell is replaced by the command, so the pid returned is the command's own and
    // signals reach it directly.
    const std::string shellCommand = "exec " + command;
    // The child is made, and runs up to its exec, on the thread that StartChildUnfiltered picks:
    // the simulator binds to its interface even when the tool's own code may not.
    const pid_t pid = StartChildUnfiltered([&] {
        const pid_t child = fork();
        if (child == 0) {
            // The child becomes leader of a group whose id is its pid; this is what lets
            // stopProcess and Capture::Stop signal -pid and reach every process the command
            // starts.
            setpgid(0, 0);
            if (stdoutFd != nullptr) {
                dup2(fds[1], STDOUT_FILENO);
                close(fds[0]);
                close(fds[1]);
            }
            execl("/bin/sh", "sh", "-c", shellCommand.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails; _exit leaves the parent's atexit handlers and stdio
            // buffers alone.
            _exit(127);
        }
        return static_cast<int>(child);
    });
    if (stdoutFd != nullptr) {
        // The parent must close its write end, or the reader never sees end of file after the
        // child exits.
        close(fds[1]);
        *stdoutFd = fds[0];
    }
    return pid;
}

void stopProcess(pid_t pid) {
    if (pid <= 0)
        return;
    // SIGTERM to the group, then up to 50 polls of 20 ms (one second) before SIGKILL and a
    // blocking wait.
    kill(-pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

SimProcess::SimProcess(PeerNetwork& net, const std::string& iniText, const std::string& extraArgs) {
    std::string configArg;
    if (!iniText.empty()) {
        m_configPath = tempPath("nvsim") + ".ini";
        std::ofstream(m_configPath) << iniText;
        configArg = " --config " + m_configPath;
    }
    int out = -1;
    m_pid = spawnShell("ip netns exec " + net.PeerNamespace() + " " + NETVANE_SIM_PATH +
                           " --interface " + net.PeerInterface() + configArg + " " + extraArgs,
                       &out);
    // On failure m_started stays false and the destructor's stopProcess ignores a pid below one.
    if (m_pid < 0)
        return;
    // Wait for the start line: "netvane-sim: N devices on IF".
    FILE* f = fdopen(out, "r");
    char line[512];
    if (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
        m_started = std::string(line).find("netvane-sim:") != std::string::npos;
    // Keep reading in the background so the simulator never blocks on a full pipe.
    std::thread([f] {
        char buf[512];
        while (f != nullptr && std::fgets(buf, sizeof buf, f) != nullptr) {
        }
        if (f != nullptr)
            std::fclose(f);
    }).detach();
}

SimProcess::~SimProcess() {
    stopProcess(m_pid);
    if (!m_configPath.empty())
        std::remove(m_configPath.c_str());
}

Capture::Capture(const std::string& interfaceName) {
    m_path = tempPath("nvcap") + ".pcap";
    m_pid = spawnShell(
        "tcpdump -n -U --immediate-mode -i " + interfaceName + " -w " + m_path + " udp 2>/dev/null",
        nullptr);
    // tcpdump needs a moment before it sees packets.
    for (int i = 0; i < 100; ++i) {
        std::ifstream f(m_path);
        if (f.good())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

Capture::~Capture() {
    Stop();
    std::remove(m_path.c_str());
}

void Capture::Stop() {
    if (m_pid <= 0)
        return;
    // The pause lets datagrams still in flight be written; SIGINT makes tcpdump flush the file.
    // Setting m_pid to -1 lets Count be called twice and the destructor run after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(-m_pid, SIGINT);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

int Capture::Count(const std::string& filter) {
    Stop();
    // The filter is quoted for the shell, and wc -l counts one line per packet; -1 comes back when
    // popen or parsing fails.
    const std::string cmd = "tcpdump -n -r " + m_path + " '" + filter + "' 2>/dev/null | wc -l";
    FILE* p = popen(cmd.c_str(), "r");
    int n = -1;
    if (p != nullptr) {
        if (std::fscanf(p, "%d", &n) != 1)
            n = -1;
        pclose(p);
    }
    return n;
}

}  // namespace netvane::testing
