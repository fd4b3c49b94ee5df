/*
 * Installs a seccomp filter under which SO_BINDTODEVICE fails with EPERM, and keeps one helper
 * thread, started before the filter, to fork children without it. StartChildUnfiltered hands a job
 * to that thread through a shared mutex and condition variable and waits for its result; with no
 * helper it runs the job itself.
 */
#include "tests/support/RefuseBindToDevice.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace netvane::testing {

namespace {

// The thread that starts children while the filter is on: one job at a time.
struct Launcher {
    std::mutex mutex;
    std::condition_variable changed;
    // Points at the caller's function, which stays alive while StartChildUnfiltered waits.
    const std::function<int()>* job = nullptr;
    int result = -1;
    bool done = false;

    void Loop() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return job != nullptr && !done; });
            // Runs under the mutex; the caller released it while waiting.
            result = (*job)();
            done = true;
            changed.notify_all();
        }
    }
};

Launcher* g_launcher = nullptr;

}  // namespace

// Checked in order: a call from another architecture, another syscall, another level or another
// option is allowed, and only setsockopt at SOL_SOCKET with SO_BINDTODEVICE reaches the EPERM
// return. Each jump with a true offset of 1 skips the allow that follows it.
bool RefuseBindToDevice() {
#if defined(__x86_64__)
    constexpr unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#else
#error "RefuseBindToDevice: add this machine's AUDIT_ARCH value"
#endif
    // setsockopt(fd, level, option, ...): args[1] is the level, args[2] the option.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_setsockopt, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SOL_SOCKET, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SO_BINDTODEVICE, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // No-new-privileges must be set first for a process without CAP_SYS_ADMIN to install a filter.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace netvane::testing

namespace netvane::testing {

void RefuseBindToDeviceIfAsked() {
    const char* value = std::getenv(kRefuseBindToDeviceVariable);
    // Only the exact value 1 turns the filter on.
    if (value == nullptr || std::strcmp(value, "1") != 0)
        return;
    g_launcher = new Launcher;
    // Started before the filter, so this thread does not inherit it.
    std::thread([] { g_launcher->Loop(); }).detach();
    if (!RefuseBindToDevice()) {
        std::perror("seccomp");
        std::fprintf(stderr, "FATAL: %s=1 but the filter cannot be installed\n",
                     kRefuseBindToDeviceVariable);
        std::abort();
    }
}

int StartChildUnfiltered(const std::function<int()>& start) {
    if (g_launcher == nullptr)
        return start();
    // The launcher has one job slot, so callers take turns.
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> guard(oneAtATime);
    std::unique_lock<std::mutex> lock(g_launcher->mutex);
    g_launcher->job = &start;
    g_launcher->done = false;
    g_launcher->changed.notify_all();
    g_launcher->changed.wait(lock, [] { return g_launcher->done; });
    // Cleared so the launcher's wait predicate stays false until the next job.
    g_launcher->job = nullptr;
    return g_launcher->result;
}

}  // namespace netvane::testing
