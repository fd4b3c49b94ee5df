// Makes this kernel refuse SO_BINDTODEVICE the way kernels before 5.7 refuse it to an ordinary
// user, so that the fallback of net/InterfaceSocket can be tested here.
#pragma once

#include <functional>

namespace netvane::testing {

// Installs a seccomp filter on the calling thread (inherited by the threads and processes it
// starts afterwards) under which setsockopt(SOL_SOCKET, SO_BINDTODEVICE) fails with EPERM and
// every other call goes through. It cannot be lifted again. False when it cannot be installed.
bool RefuseBindToDevice();

// The test-only environment variable that asks a test binary to refuse SO_BINDTODEVICE to its
// own code for all its tests (see RefuseBindToDeviceIfAsked).
constexpr const char* kRefuseBindToDeviceVariable = "NV_TEST_REFUSE_BINDTODEVICE";

// For test mains, after entering the private namespace and before anything else: when
// NV_TEST_REFUSE_BINDTODEVICE=1, starts the helper thread of StartChildUnfiltered and then
// installs the filter on the calling thread. Aborts loudly when it cannot.
void RefuseBindToDeviceIfAsked();

// Calls `start`, which forks a child and returns its pid, so that the child does not inherit
// the filter (the simulator binds to its interface as before): on the helper thread, made
// before the filter was installed, or directly when there is no filter.
int StartChildUnfiltered(const std::function<int()>& start);

}  // namespace netvane::testing
