// The heap a buffered answer holds while it arrives: a dump instance of the given number of
// 60000-byte protocol-4 messages, each fed as one chunk, then ended. The figures are counters,
// the same on every run, each per byte collected once the message it concerns is in (the
// message that makes a growth step counted in, as the bound on that step is stated):
//   held_at_end      held once the last message is in
//   held_after_any   the most held after any one message
//   peak_at_step     the most held during the message of the largest growth step, when the
//                    buffer being replaced is still there beside the new one
//   peak_any_step    the most held during any message that made a growth step
//   held_after       bytes held once the dump has been handed over
// Heap is what the replaced operator new counts beyond what was held before the instance.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "CountingAllocator.h"
#include "LinkFrames.h"
#include "common/FirmwareVersion.h"
#include "sdk/TenvikSDK.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t DumpPid = 40;
constexpr int64_t MessageSize = 60000;

Bytes report(uint8_t kind) {
    return TenvikTest::v4Message({kind, static_cast<uint8_t>(DumpPid), 0x00, 5}, 0);
}

void BM_HeldPerByteCollected(benchmark::State& state) {
    const int64_t messages = state.range(0);
    auto sdk = std::make_unique<Tenvik::TenvikSDK>(Tenvik::FirmwareVersion::fromText("4.0.0"));
    sdk->setPayloadCallback([](void*, const char*, const uint8_t* data, size_t size) {
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(size);
    });
    auto feed = [&](const Bytes& message) {
        sdk->processBLEChunk(message.data(), static_cast<int>(message.size()));
    };
    const Bytes create = report(0x00);
    const Bytes kill = report(0x02);
    const Bytes part = TenvikTest::v4Message(Bytes(MessageSize, 'q'), DumpPid);
    // A first instance of one message sizes the link's buffers.
    feed(create);
    feed(part);
    feed(kill);
    double heldAtEnd = 0;
    double heldAfterAny = 0;
    double peakAtStep = 0;
    double peakAnyStep = 0;
    int64_t heldAfter = 0;
    for (auto _ : state) {
        const int64_t before = TenvikTest::heapBytesInUse();
        feed(create);
        int64_t largestStep = 0;
        int64_t held = 0;
        for (int64_t i = 1; i <= messages; ++i) {
            TenvikTest::resetHeapPeak();
            feed(part);
            const auto collected = static_cast<double>(i * MessageSize);
            const int64_t heldBefore = held;
            held = TenvikTest::heapBytesInUse() - before;
            const int64_t peak = TenvikTest::heapPeak() - before;
            heldAfterAny = std::max(heldAfterAny, static_cast<double>(held) / collected);
            if (held > heldBefore) {
                peakAnyStep = std::max(peakAnyStep, static_cast<double>(peak) / collected);
                if (held - heldBefore >= largestStep) {
                    largestStep = held - heldBefore;
                    peakAtStep = static_cast<double>(peak) / collected;
                }
            }
        }
        heldAtEnd = static_cast<double>(held) / static_cast<double>(messages * MessageSize);
        feed(kill);
        heldAfter = TenvikTest::heapBytesInUse() - before;
    }
    state.counters["held_at_end"] = heldAtEnd;
    state.counters["held_after_any"] = heldAfterAny;
    state.counters["peak_at_step"] = peakAtStep;
    state.counters["peak_any_step"] = peakAnyStep;
    state.counters["held_after"] = static_cast<double>(heldAfter);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * messages * MessageSize);
}
// Dumps of 1.2 MB and 65.6 MB.
BENCHMARK(BM_HeldPerByteCollected)->Arg(20)->Arg(1093)->Unit(benchmark::kMillisecond);

}  // namespace
