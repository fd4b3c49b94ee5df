// Cost of the per-datagram work: decoding each reply family and appending to a nearly full
// table (the duplicate scan walks 255 records).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "engine/DeviceTable.h"
#include "protocol/DiscoveryReply.h"
#include "tests/protocol/Datagrams.h"

namespace {

using namespace netvane;

void BM_DecodeReplyBLong(benchmark::State& state) {
    testing::ReplyBFields f;
    f.Long = true;
    f.NameArea = testing::Bytes(32, 'n');
    const testing::Bytes reply = testing::ReplyB(f);
    DEVICE_INFO out;
    for (auto _ : state) {
        const bool ok =
            DecodeDiscoverReplyB(reply.data(), static_cast<int>(reply.size()), true, out);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DecodeReplyBLong);

void BM_DecodeReplyA(benchmark::State& state) {
    testing::ReplyAFields f;
    f.Model = "NV-A200-OUTDOOR";
    f.NameArea = testing::Bytes(32, 'n');
    const testing::Bytes reply = testing::ReplyA(f);
    DEVICE_INFO out;
    for (auto _ : state) {
        const bool ok = DecodeDiscoverReplyA(reply.data(), static_cast<int>(reply.size()), out);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DecodeReplyA);

void BM_AppendTo255(benchmark::State& state) {
    auto table = std::make_unique<CDeviceTable>();
    DEVICE_INFO record;
    std::memset(&record, 0, sizeof record);
    for (int i = 0; i < MAX_DEVICES - 1; ++i) {
        record.Mac[4] = static_cast<std::uint8_t>(i >> 8);
        record.Mac[5] = static_cast<std::uint8_t>(i);
        table->Append(record, [](int, const DEVICE_INFO&) {});
    }
    // A new device: the scan finds no duplicate among the 255 and it lands in the last slot.
    record.Mac[0] = 0x02;
    int rows = 0;
    for (auto _ : state) {
        const int index = table->Append(record, [&](int, const DEVICE_INFO&) { ++rows; });
        benchmark::DoNotOptimize(index);
        table->m_nDeviceCount = MAX_DEVICES - 1;  // undo the add for the next round
    }
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_AppendTo255);

}  // namespace

BENCHMARK_MAIN();
