// Steady link traffic allocates nothing: once the first packages have sized the link's
// buffers, reassembly under protocols 2 and 3 and framed sends under protocols 2 and 3 run
// without a single allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "DeviceFrames.h"
#include "tenvik_sdk.h"

namespace {

using TenvikTest::DeviceFrames::Bytes;
using namespace TenvikTest::DeviceFrames;

struct Counts {
    int payloads = 0;
    int sends = 0;
};

void onPayload(void* context, const char*, const uint8_t*, size_t) {
    ++static_cast<Counts*>(context)->payloads;
}
void onSend(void* context, const uint8_t*, int) { ++static_cast<Counts*>(context)->sends; }

class SteadyTraffic : public ::testing::Test {
protected:
    void start(const std::string& revision) {
        sdk = TenvikSDK_create(revision.data(), static_cast<int>(revision.size()));
        TenvikSDK_set_context(&counts, sdk);
        TenvikSDK_set_payload_callback(onPayload, sdk);
        TenvikSDK_set_ble_send_callback(onSend, sdk);
    }
    void TearDown() override { TenvikSDK_destroy(sdk); }
    void feed(const Bytes& stream, size_t chunkSize) {
        for (size_t offset = 0; offset < stream.size(); offset += chunkSize) {
            const size_t length = std::min(chunkSize, stream.size() - offset);
            TenvikSDK_process_ble_chunk(stream.data() + offset, static_cast<int>(length), sdk);
        }
    }
    size_t allocationsDuring(const std::function<void()>& traffic) {
        traffic();  // sizes the buffers
        const TenvikTest::AllocationScope scope;
        traffic();
        return scope.count();
    }
    TenvikSDK* sdk = nullptr;
    Counts counts;
};

TEST_F(SteadyTraffic, ProtocolThreeReassemblyAllocatesNothing) {
    start("3.0.0");
    Bytes stream = v3Message(Bytes(3000, 0x5A), 5);
    stream = joined({stream, v3Message(Bytes(10, 0x01), 0)});
    const Bytes header = v31Header(500, 1, 4, 99);
    const Bytes v31Payload(500, 0x33);
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 20; ++i) {
                      feed(stream, 244);
                      TenvikSDK_process_ble_chunk(header.data(), 14, sdk);
                      feed(v31Payload, 20);
                  }
              }),
              0);
}

TEST_F(SteadyTraffic, ProtocolTwoReassemblyAndNamedPayloadsAllocateNothing) {
    start("2.2.15");
    const Bytes stream = joined({v2Packet(1, Bytes(400, 0x11)), v2Packet(0, Bytes(3, 0x22)),
                                 {0x00, 0xFF}, v2Packet(1, Bytes(40, 0x33))});
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 20; ++i) {
                      feed(stream, 20);
                  }
              }),
              0);
    EXPECT_EQ(counts.payloads, 2 * 20 * 3);
}

TEST_F(SteadyTraffic, FramedSendsAllocateNothing) {
    for (const char* revision : {"2.2.16", "3.2.30"}) {
        start(revision);
        const Bytes payload(200, 0x44);
        EXPECT_EQ(allocationsDuring([&] {
                      for (int i = 0; i < 20; ++i) {
                          TenvikSDK_send(payload.data(), static_cast<int>(payload.size()), 9, sdk);
                      }
                  }),
                  0)
            << revision;
        TenvikSDK_destroy(sdk);
        sdk = nullptr;
    }
    EXPECT_EQ(counts.sends, 2 * 2 * 20);
}

}  // namespace

namespace {

// ---- Every protocol, with and without a log callback ------------------------------------------

// Counts log lines, and those that contain the witness text, without allocating.
struct LineCounter {
    const char* witness = nullptr;
    int lines = 0;
    int witnessed = 0;
    static void onLog(void* context, int, const char* text) {
        auto* self = static_cast<LineCounter*>(context);
        ++self->lines;
        if (self->witness != nullptr && std::strstr(text, self->witness) != nullptr) {
            ++self->witnessed;
        }
    }
};

// The allocations of four rounds of traffic, after two that size the buffers (and set zlib
// up); the log's witness count starts with the counted rounds.
template <typename Round>
size_t allocationsOfSteadyRounds(const Round& round, LineCounter& log) {
    round();
    round();
    log.witnessed = 0;
    const TenvikTest::AllocationScope scope;
    for (int i = 0; i < 4; ++i) {
        round();
    }
    return scope.count();
}

struct TrafficCase {
    std::string name;
    const char* revision;
    std::vector<Bytes> messages;  // each fed in chunks of `chunkSize`
    size_t chunkSize;
    Bytes command;       // sent `sends` times
    int sends;
    bool log;
    // A text that log lines of each round contain, to show the traffic went all the way
    // through (null: the path logs nothing).
    const char* witness;
};

class EveryPath : public ::testing::TestWithParam<TrafficCase> {};

TEST_P(EveryPath, SteadyTrafficAllocatesNothing) {
    const TrafficCase& c = GetParam();
    TenvikSDK* sdk = TenvikSDK_create(c.revision, static_cast<int>(std::strlen(c.revision)));
    ASSERT_NE(sdk, nullptr);
    Counts counts;
    TenvikSDK_set_context(&counts, sdk);
    TenvikSDK_set_payload_callback(onPayload, sdk);
    TenvikSDK_set_ble_send_callback(onSend, sdk);
    LineCounter log;
    log.witness = c.witness;
    if (c.log) {
        TenvikSDK_set_log_callback(&LineCounter::onLog, &log);
    }
    auto round = [&] {
        for (const Bytes& message : c.messages) {
            for (size_t offset = 0; offset < message.size(); offset += c.chunkSize) {
                const size_t length = std::min(c.chunkSize, message.size() - offset);
                TenvikSDK_process_ble_chunk(message.data() + offset, static_cast<int>(length),
                                            sdk);
            }
        }
        for (int i = 0; i < c.sends; ++i) {
            TenvikSDK_send(c.command.data(), static_cast<int>(c.command.size()), 9, sdk);
        }
    };
    EXPECT_EQ(allocationsOfSteadyRounds(round, log), 0u);
    EXPECT_EQ(counts.sends, 6 * c.sends);
    if (c.log && c.witness != nullptr) {
        EXPECT_GE(log.witnessed, 4);
    }
    TenvikSDK_set_log_callback(nullptr, nullptr);
    TenvikSDK_destroy(sdk);
}

Bytes textOf(size_t size) {
    Bytes text;
    for (size_t i = 0; text.size() < size; ++i) {
        const std::string word = "t=" + std::to_string(i * 7919 % 10007) + ";";
        text.insert(text.end(), word.begin(), word.end());
    }
    text.resize(size);
    return text;
}

Bytes gzipMessage(size_t inflatedSize, uint16_t pid) {
    return v4Message(TenvikTest::gzipStream(textOf(inflatedSize)), pid, 0, 0x02);
}

// A system message of a kind the library does not know: it is logged with a dump of every
// byte and still handed on, and a faulty device can send such messages at the link's full rate.
Bytes unknownSystemKind(size_t size) {
    Bytes message(size);
    for (size_t i = 0; i < size; ++i) {
        message[i] = static_cast<uint8_t>(0xEE - i);
    }
    return message;
}

std::vector<TrafficCase> trafficCases() {
    std::vector<TrafficCase> cases;
    for (bool log : {false, true}) {
        auto add = [&](const char* name, const char* revision, std::vector<Bytes> messages,
                       size_t chunkSize, Bytes command, int sends, const char* witness) {
            cases.push_back({std::string(name) + (log ? "WithLog" : ""), revision,
                             std::move(messages), chunkSize, std::move(command), sends, log,
                             witness});
        };
        add("V1Chunks", "2.2.14", {Bytes(400, 0x21)}, 20, {}, 0, nullptr);
        add("V2PacketsAndSends", "2.2.16",
            {joined({v2Packet(1, Bytes(400, 0x11)), v2Packet(0, Bytes(3, 0x22))})}, 20,
            Bytes(200, 0x44), 3, "legacyBuffer size after");
        add("V3PackagesAndSends", "3.0.0", {v3Message(Bytes(3000, 0x5A), 5)}, 244,
            Bytes(3000, 0x45), 3, "Processing new package");
        add("V4Plain1k", "4.0.0", {v4Message(textOf(1000), 7)}, 244, Bytes(1000, 0x46), 3,
            "didReceivePackage: size=1000");
        add("V4Plain60k", "4.0.0", {v4Message(textOf(60000), 7)}, 244, Bytes(60000, 0x47), 3,
            "didReceivePackage: size=60000");
        add("V4Gzip1k", "4.0.0", {gzipMessage(1000, 8)}, 244, {}, 0,
            "didReceivePackage: size=1000");
        add("V4Gzip10k", "4.0.0", {gzipMessage(10000, 8)}, 244, {}, 0,
            "didReceivePackage: size=10000");
        // A long message after a short one: the output buffer is reused, not grown anew.
        add("V4GzipLongAndShort", "4.0.0", {gzipMessage(60000, 8), gzipMessage(100, 9)}, 244, {},
            0, "didReceivePackage: size=60000");
        // A long dump and then a short one: the line is built in the log buffer the long one
        // has grown.
        add("V4UnknownSystemKind", "4.0.0",
            {v4Message(unknownSystemKind(3000), 0), v4Message(unknownSystemKind(40), 0)}, 244,
            {}, 0, "SystemInformation::unknown status=238 (size=3000)");
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Protocols, EveryPath, ::testing::ValuesIn(trafficCases()),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// ---- Errors reported to the host --------------------------------------------------------------

// A faulty or hostile device can make every chunk a protocol-4 link error, and a host on a
// protocol-1 firmware may send again and again: each reaches the host as a "system" payload.
// Those roads allocate nothing either, with or without a log callback.
struct ErrorRoadCase {
    std::string name;
    const char* revision;
    std::vector<Bytes> chunks;  // each fed as one chunk, an empty one too
    int sends;                  // refused sends of a 3-byte command
    int reports;                // "system" payloads a round gives
    bool log;
    friend void PrintTo(const ErrorRoadCase& c, std::ostream* out) { *out << c.name; }
};

struct ErrorReports {
    int system = 0;
    int other = 0;
    static void onPayload(void* context, const char* name, const uint8_t*, size_t) {
        auto* self = static_cast<ErrorReports*>(context);
        ++(std::strcmp(name, "system") == 0 ? self->system : self->other);
    }
};

class ErrorRoads : public ::testing::TestWithParam<ErrorRoadCase> {};

TEST_P(ErrorRoads, ReportsAllocateNothing) {
    const ErrorRoadCase& c = GetParam();
    TenvikSDK* sdk = TenvikSDK_create(c.revision, static_cast<int>(std::strlen(c.revision)));
    ASSERT_NE(sdk, nullptr);
    ErrorReports reports;
    TenvikSDK_set_context(&reports, sdk);
    TenvikSDK_set_payload_callback(&ErrorReports::onPayload, sdk);
    LineCounter log;
    log.witness = "UnifiedBLEManager error: ";
    if (c.log) {
        TenvikSDK_set_log_callback(&LineCounter::onLog, &log);
    }
    const Bytes command{0x70, 0x69, 0x6E};
    auto round = [&] {
        for (const Bytes& chunk : c.chunks) {
            TenvikSDK_process_ble_chunk(chunk.data(), static_cast<int>(chunk.size()), sdk);
        }
        for (int i = 0; i < c.sends; ++i) {
            TenvikSDK_send(command.data(), static_cast<int>(command.size()), 0, sdk);
        }
    };
    EXPECT_EQ(allocationsOfSteadyRounds(round, log), 0u);
    EXPECT_EQ(reports.system, 6 * c.reports);
    EXPECT_EQ(reports.other, 0);
    if (c.log) {
        EXPECT_EQ(log.witnessed, 4 * c.reports);
    }
    TenvikSDK_set_log_callback(nullptr, nullptr);
    TenvikSDK_destroy(sdk);
}

std::vector<ErrorRoadCase> errorRoadCases() {
    const Bytes framing = v4Message({}, 1);
    const Bytes hello{'h', 'e', 'l', 'l', 'o'};
    const Bytes gzipHello = TenvikTest::gzipStream(hello);
    Bytes overlongWithHeader = v4Message(Bytes(65535, 0x00), 1);
    overlongWithHeader.resize(70000, 0xEE);
    std::vector<ErrorRoadCase> cases;
    for (bool log : {false, true}) {
        const std::string suffix = log ? "WithLog" : "";
        cases.push_back({"V4EveryError" + suffix,
                         "4.0.0",
                         {
                             // 2: a gzip stream cut short
                             v4Message(Bytes(gzipHello.begin(), gzipHello.end() - 3), 1, 0, 0x02),
                             TenvikTest::slice(framing, 0, 19),                // 3
                             Bytes(20, 0x05),                                  // 5
                             v4Message(hello, 1, 0, 0x01, 0x00),               // 6
                             concat(v4Message(hello, 1), {0x00}),              // 7
                             {},                                               // 8
                             overlongWithHeader,                               // 7
                             Bytes(70000, 0x05),                               // 5
                         },
                         0,
                         8,
                         log});
        cases.push_back({"V1RefusedSends" + suffix, "2.2.14", {}, 3, 3, log});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Reports, ErrorRoads, ::testing::ValuesIn(errorRoadCases()),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// zlib allocates with malloc, not operator new: the counter must see it.
TEST(AllocationCounter, SeesZlibsMalloc) {
    TenvikSDK* sdk = TenvikSDK_create("4.0.0", 5);
    const Bytes message = gzipMessage(100, 3);
    const TenvikTest::AllocationScope scope;
    TenvikSDK_process_ble_chunk(message.data(), static_cast<int>(message.size()), sdk);
    EXPECT_GE(scope.count(), 2u);  // the inflate state and its window
    TenvikSDK_destroy(sdk);
}

}  // namespace
