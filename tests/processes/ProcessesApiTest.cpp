// A device conversation through the C interface: the system process's reports create and end
// the instances of the other processes, each handler turns its messages into named payloads,
// and unknown PIDs pass through as "Shell".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "HostCallbackRecorder.h"
#include "ProcessHost.h"
#include "TestClock.h"

namespace {

using TenvikTest::Bytes;
using TenvikTest::ProcessHost;
using TenvikTest::TestClock;
using TenvikTest::textOf;
using TenvikTest::Transport;
using Payload = ProcessHost::Payload;

// Process types as the device sends them.
constexpr int UpdateType = 1;
constexpr int PingType = 2;
constexpr int SetType = 3;
constexpr int MemoryType = 4;
constexpr int DumpType = 5;
constexpr int LogType = 6;
constexpr int CollectType = 8;

// Pairs the firmware revision the host announces with the transport it frames messages in, so one
// handler case can run once per medium and show that its payloads do not depend on how the device
// framed them.
struct Medium {
    const char* label;
    const char* revision;
    Transport transport;
};

// Revision 3.7.86 is also the first whose sessions carry 16 signals, as the collect cases further
// down show.
const Medium v31{"V31", "3.7.86", Transport::V31};
const Medium v4{"V4", "4.0.0", Transport::V4};

// ---- Each handler's messages and the payloads they give --------------------------------------

struct Chunk {
    // One message to the handler's PID, as the device would send it.
    Bytes bytes;
    // The options word decides how Set and Memory read a body, and all 64 bits count. For Set, 2
    // means a status body and 1 or 0x100000002 means text. For Memory, 1 means an information body
    // and 0, 7 or 0x100000001 mean a test. The options of the last message decide even when that
    // message is empty, so a status body followed by an empty message with options 0 is handed on
    // as text.
    uint64_t options = 0;
};

// A handler's run is split at the kill report: what its messages give while the instance lives,
// and what the kill gives. Neither list holds the System process's own payloads.
struct HandlerCase {
    const char* label;
    int type;
    std::vector<Chunk> chunks;
    // The Update handler hands each message on at once, even an empty one, and so gives nothing at
    // its kill.
    std::vector<Payload> whileRunning;  // payloads before the kill report
    std::vector<Payload> atKill;        // payloads of the kill report
};

// A Set status body: time 1700000000000, ECG count 5.
const Bytes statusBody{0x00, 0x68, 0xE5, 0xCF, 0x8B, 0x01, 0x00, 0x00,
                       0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// The exact JSON text the handler makes of the status body, compared byte for byte, so every space
// counts. It carries no zero byte at its end, unlike a collected text.
const std::string statusText = R"({ "time": 1700000000000, "ecg": 5 })";
// A Memory information body: flash 4096, system 512, sync 2048.
const Bytes memoryBody{0x00, 0x10, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00};
// Compared byte for byte, so the lone space before the comma after systemSize is part of what is
// expected.
const std::string memoryText = R"({ "flashSize": 4096, "systemSize": 512 , "syncSize": 2048 })";

// Appends one zero byte. This is the form a body takes when a handler hands it on as collected
// text rather than decoding it.
Bytes terminated(Bytes bytes) {
    bytes.push_back(0);
    return bytes;
}

// Ping, Dump and text-mode Set or Memory collect until the kill and then hand on the text with a
// zero byte after it, which is just {0} when there were no messages. Dump keeps only bytes up to
// 0x7F: from 41 C3 A9 42 80 7F FF it keeps 41 42 7F. A Log message holding a line feed anywhere
// hands on everything collected so far, text after the feed included, with no zero byte. The kill
// then hands on what is left, terminated. An information body of 11 bytes gives nothing at all.
const std::vector<HandlerCase> handlerCases = {
    {"PingCollectsUntilKilled", PingType, {{textOf("ab")}, {textOf("c")}}, {},
     {{"Ping", textOf("abc", true)}}},
    {"PingWithoutMessages", PingType, {}, {}, {{"Ping", {0}}}},
    {"PingEmptyMessage", PingType, {{{}}}, {}, {{"Ping", {0}}}},
    {"DumpDropsNonAscii", DumpType, {{{0x41, 0xC3, 0xA9, 0x42}}, {{0x80, 0x7F, 0xFF}}}, {},
     {{"Dump", {0x41, 0x42, 0x7F, 0x00}}}},
    {"LogAtEachLineFeed", LogType, {{textOf("abc")}, {textOf("def\n")}, {textOf("g")}},
     {{"Log", textOf("abcdef\n")}},
     {{"Log", textOf("g", true)}}},
    {"LogKeepsTheTextAfterTheLineFeed", LogType, {{textOf("a\nb")}, {textOf("c\nd\n")}},
     {{"Log", textOf("a\nb")}, {"Log", textOf("c\nd\n")}},
     {{"Log", {0}}}},
    {"SetStatusBody", SetType, {{statusBody, 2}}, {}, {{"Stat", textOf(statusText)}}},
    {"SetStatusBodyInTwoMessages", SetType,
     {{Bytes(statusBody.begin(), statusBody.begin() + 8), 2},
      {Bytes(statusBody.begin() + 8, statusBody.end()), 2}},
     {},
     {{"Stat", textOf(statusText)}}},
    {"SetStatusBodyReadsOnlySixteenBytes", SetType, {{terminated(statusBody), 2}}, {},
     {{"Stat", textOf(statusText)}}},
    {"SetText", SetType, {{textOf("ok"), 1}}, {}, {{"Set", textOf("ok", true)}}},
    {"SetAllSixtyFourOptionBitsDecide", SetType, {{statusBody, 0x100000002ull}}, {},
     {{"Set", terminated(statusBody)}}},
    {"SetLastMessageOptionsCountEvenWhenEmpty", SetType, {{statusBody, 2}, {{}, 0}}, {},
     {{"Set", terminated(statusBody)}}},
    {"MemoryInformation", MemoryType, {{memoryBody, 1}}, {},
     {{"MemoryInfo", textOf(memoryText)}}},
    {"MemoryTest", MemoryType, {{textOf("pass"), 0}}, {}, {{"Memtest", textOf("pass", true)}}},
    {"MemoryOtherOptionsAreATest", MemoryType, {{textOf("x"), 7}}, {},
     {{"Memtest", textOf("x", true)}}},
    {"MemoryAllSixtyFourOptionBitsDecide", MemoryType, {{memoryBody, 0x100000001ull}}, {},
     {{"Memtest", terminated(memoryBody)}}},
    {"MemoryInformationOfWrongSize", MemoryType, {{Bytes(11, 0x01), 1}}, {}, {}},
    {"MemoryLastMessageOptionsCount", MemoryType, {{memoryBody, 1}, {{}, 0}}, {},
     {{"Memtest", terminated(memoryBody)}}},
    {"UpdateHandsOnEachMessage", UpdateType, {{textOf("u1"), 5}, {{}}},
     {{"Update", textOf("u1")}, {"Update", {}}},
     {}},
};

// Every handler case runs once under each medium.
class HandlerMessages : public ::testing::TestWithParam<std::tuple<Medium, HandlerCase>> {};

// Runs one instance at PID 0x0102 through create, its messages and kill. The payloads before and
// after the kill are compared apart.
TEST_P(HandlerMessages, GiveTheirNamedPayloads) {
    const auto& [medium, c] = GetParam();
    ProcessHost host(medium.revision, medium.transport);
    ASSERT_NE(host.sdk, nullptr);
    // Both bytes of PID 0x0102 are nonzero, so the System report's bytes 02 01 show the PID is
    // sent low byte first.
    host.created(c.type, 0x0102);
    for (const Chunk& chunk : c.chunks) {
        host.message(0x0102, chunk.bytes, chunk.options);
    }
    EXPECT_EQ(host.processPayloads(), c.whileRunning);
    // Dropping what has been recorded leaves the next comparison with only what the kill report
    // gives.
    host.clear();
    host.killed(c.type, 0x0102);
    EXPECT_EQ(host.processPayloads(), c.atKill);
    // The system process hands on each report after the handler's own payload.
    ASSERT_FALSE(host.payloads.empty());
    // The kill report as the device sent it: kind 0x02, then the PID low byte first, then the
    // type.
    EXPECT_EQ(host.payloads.back(), (Payload{"System", {0x02, 0x02, 0x01,
                                                        static_cast<uint8_t>(c.type)}}));
}

// Names read like V31_PingCollectsUntilKilled, with the medium first.
INSTANTIATE_TEST_SUITE_P(Handlers, HandlerMessages,
                         ::testing::Combine(::testing::Values(v31, v4),
                                            ::testing::ValuesIn(handlerCases)),
                         [](const auto& caseInfo) {
                             return std::string(std::get<0>(caseInfo.param).label) + "_" +
                                    std::get<1>(caseInfo.param).label;
                         });

// Creating PID 4 while PID 3 runs hands on "first" at once. The new instance then starts from an
// empty buffer, so "second" is not appended to it.
TEST(HandlerMessages, BufferIsEmptyForTheNextInstance) {
    ProcessHost host(v4.revision, v4.transport);
    host.created(PingType, 3);
    host.text(3, "first");
    host.created(PingType, 4);  // replaces the running instance
    host.text(4, "second");
    host.killed(PingType, 4);
    EXPECT_EQ(host.processPayloads(), (std::vector<Payload>{{"Ping", textOf("first", true)},
                                                            {"Ping", textOf("second", true)}}));
}

// A protocol 3 firmware older than 3.7.86 sends no options. The Set handler therefore keeps the
// 16-byte status body as text. Two handlers run side by side on PIDs 9 and 10, and their payloads
// come in kill order.
TEST(HandlerMessages, ProtocolThreeWithoutOptions) {
    ProcessHost host("3.6.62", Transport::V3);
    host.created(DumpType, 9);
    host.text(9, "dump");
    host.created(SetType, 10);
    host.message(10, statusBody);  // no options: a text, not a status body
    host.killed(DumpType, 9);
    host.killed(SetType, 10);
    EXPECT_EQ(host.processPayloads(), (std::vector<Payload>{{"Dump", textOf("dump", true)},
                                                            {"Set", terminated(statusBody)}}));
}

// Only the system reports on PID 0 are sent here. The Ping handler, created and killed through
// them, hands on just the zero byte of an empty text, between the two System payloads. PID 17
// appears as 0x11.
TEST(HandlerMessages, ProtocolOneCarriesOnlyTheSystemProcess) {
    ProcessHost host("2.3.0", Transport::V1);
    host.created(PingType, 17);
    host.killed(PingType, 17);
    // host.payloads keeps the System payloads, unlike processPayloads, so the whole order is
    // checked.
    EXPECT_EQ(host.payloads, (std::vector<Payload>{{"System", {0x00, 0x11, 0x00, 0x02}},
                                                   {"Ping", {0x00}},
                                                   {"System", {0x02, 0x11, 0x00, 0x02}}}));
}

// A firmware revision, and whether a message on PID 0 from it reaches the system process when sent
// over protocol 1.
struct RoutingCase {
    const char* revision;
    bool routed;
};

class MessageRouting : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(MessageRouting, ReachesTheProcessesWheneverTheFirmwareRoutesThere) {
    ProcessHost host(GetParam().revision, Transport::V1);
    const Bytes report{0x01, 0x00, 0x00, 0x00};  // a failed create
    host.message(0, report);
    const std::vector<Payload> routed{{"System", report}};
    // An unrouted message leaves no payload at all, not even a System one.
    EXPECT_EQ(host.payloads, GetParam().routed ? routed : std::vector<Payload>{});
}

// Below 2.2.15 messages take the idle legacy path; protocol 1 of a later revision (2.3.0)
// reaches the processes.
INSTANTIATE_TEST_SUITE_P(Revisions, MessageRouting,
                         ::testing::Values(RoutingCase{"2.2.14", false},
                                           RoutingCase{"2.3.0", true}, RoutingCase{"1.9.9", false}));

// Over protocol 3, both 2.2.18 and 2.2.23 route PID 0 to the system process. There, kind 0x03 is
// read as a failed kill and handed on unchanged.
TEST(MessageRouting, ProtocolThreeFromRevision2_2_18) {
    for (const char* revision : {"2.2.18", "2.2.23"}) {
        ProcessHost host(revision, Transport::V3);
        host.message(0, {0x03, 0x00, 0x00, 0x00});
        EXPECT_EQ(host.payloads, (std::vector<Payload>{{"System", {0x03, 0x00, 0x00, 0x00}}}))
            << revision;
        EXPECT_EQ(host.events(), (std::vector<std::string>{"[2] SystemInformation::killFailure",
                                                           "System: 03 00 00 00"}))
            << revision;
    }
}

// ---- Creates, kills and their lines in order ---------------------------------------------------

TEST(ProcessLifecycle, CreateMessageAndKill) {
    // Shows the order of one lifecycle. The create is logged, then the System report. At the kill,
    // the handler's text "hi" plus its zero byte comes before the System report.
    ProcessHost host(v31.revision, v31.transport);
    host.created(PingType, 17);
    host.text(17, "hi");
    host.killed(PingType, 17);
    // After the kill the PID is reset to -1, so a message on PID 17 matches no process and is only
    // logged.
    host.text(17, "late");
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::createSuccess - ProcessID=2, PID=17",
                  "[0] ProcessManager::createProcess setting PID 17 for process 2",
                  "System: 00 11 00 02",
                  "[0] SystemInformation::killSuccess - ProcessID=2, PID=17",
                  "[0] ProcessManager::killProcess called for process ID: 2",
                  "[0] ProcessManager::killProcess calling onKilled() for process ID: 2",
                  "Ping: 68 69 00",
                  "[0] ProcessManager::killProcess completed for process ID: 2 (PID reset from 17 "
                  "to -1)",
                  "System: 02 11 00 02",
                  "[0] ProcessManager::process - no matching process for PID: 17",
              }));
}

// A second create for a running type replaces the instance rather than being refused.
TEST(ProcessLifecycle, NewInstanceReplacesTheRunningOne) {
    ProcessHost host(v31.revision, v31.transport);
    host.created(PingType, 17);
    host.text(17, "a");
    // Only the replacement's lines are compared, not the first create.
    host.clear();
    host.created(PingType, 18);
    host.text(18, "b");
    // PID 17 belongs to no instance any more, so "c" reaches no handler.
    host.text(17, "c");
    // The old instance's "a" is handed on during the create, before the System report of the new
    // PID.
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::createSuccess - ProcessID=2, PID=18",
                  "[0] ProcessManager::createProcess - ProcessID=2 already exists with PID=17. "
                  "Firmware is creating new instance with PID=18",
                  "Ping: 61 00",
                  "System: 00 12 00 02",
                  "[0] ProcessManager::process - no matching process for PID: 17",
              }));
    host.clear();
    host.killed(PingType, 18);
    // The new instance holds only its own text "b".
    EXPECT_EQ(host.processPayloads(), (std::vector<Payload>{{"Ping", textOf("b", true)}}));
}

// A create report for type 0 on PID 0 confirms the system process as it stands and registers
// nothing new.
TEST(ProcessLifecycle, SystemProcessConfirmedWithPidZero) {
    ProcessHost host(v31.revision, v31.transport);
    host.created(0, 0);
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::createSuccess - system process confirmed (PID=0)",
                  "[0] ProcessManager::createProcess - system process already initialized with "
                  "PID=0",
                  "System: 00 00 00 00",
              }));
}

// After the system process moves to PID 7, a report sent on PID 0 matches nothing. The same bytes
// on PID 7 are decoded as a failed create.
TEST(ProcessLifecycle, SystemProcessMovedToAnotherPid) {
    ProcessHost host(v31.revision, v31.transport);
    host.created(0, 7);
    host.message(0, {0x01, 0x00, 0x00, 0x00});
    host.message(7, {0x01, 0x00, 0x00, 0x00});
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::createSuccess - ProcessID=0, PID=7",
                  "[0] ProcessManager::createProcess - ProcessID=0 already exists with PID=0. "
                  "Firmware is creating new instance with PID=7",
                  "System: 00 07 00 00",
                  "[0] ProcessManager::process - no matching process for PID: 0",
                  "[2] SystemInformation::createFailure",
                  "System: 01 00 00 00",
              }));
}

// Dump is given PID 0 with a warning, yet PID 0 still reaches the system process: the kind 0x03
// message is decoded as a failed kill and does not go to Dump.
TEST(ProcessLifecycle, PidZeroForAnotherProcessIsWarnedAndTheSystemProcessKeepsIt) {
    ProcessHost host(v31.revision, v31.transport);
    host.created(DumpType, 0);
    host.message(0, {0x03, 0x00, 0x00, 0x00});
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::createSuccess - ProcessID=5, PID=0",
                  "[0] ProcessManager::createProcess setting PID 0 for process 5",
                  "[2] ProcessManager::createProcess - WARNING: Firmware assigned PID=0 to "
                  "non-system process ID=5. This might indicate a firmware issue.",
                  "System: 00 00 00 05",
                  "[2] SystemInformation::killFailure",
                  "System: 03 00 00 00",
              }));
}

// The kill is matched by process type, not by PID. The kill naming PID 99 stops the Ping instance
// on PID 17. The second kill finds the PID already at -1 but still calls onKilled, which hands on
// another empty text.
TEST(ProcessLifecycle, KillStopsTheHandlerWhateverPidItNames) {
    ProcessHost host(v31.revision, v31.transport);
    host.created(PingType, 17);
    host.clear();
    host.killed(PingType, 99);
    host.killed(PingType, 17);
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::killSuccess - ProcessID=2, PID=99",
                  "[0] ProcessManager::killProcess called for process ID: 2",
                  "[0] ProcessManager::killProcess calling onKilled() for process ID: 2",
                  "Ping: 00",
                  "[0] ProcessManager::killProcess completed for process ID: 2 (PID reset from 17 "
                  "to -1)",
                  "System: 02 63 00 02",
                  "[0] SystemInformation::killSuccess - ProcessID=2, PID=17",
                  "[0] ProcessManager::killProcess called for process ID: 2",
                  "[0] ProcessManager::killProcess calling onKilled() for process ID: 2",
                  "Ping: 00",
                  "[0] ProcessManager::killProcess completed for process ID: 2 (PID reset from -1 "
                  "to -1)",
                  "System: 02 11 00 02",
              }));
}

// The Log instance on PID 30 is left running while the system process is killed.
TEST(ProcessLifecycle, KillingTheSystemProcessEndsAllReports) {
    ProcessHost host(v31.revision, v31.transport);
    host.created(LogType, 30);
    host.clear();
    host.killed(0, 0);
    // The kill of the system process has no wording of its own.
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::killSuccess - ProcessID=0, PID=0",
                  "[0] ProcessManager::killProcess called for process ID: 0",
                  "[0] ProcessManager::killProcess calling onKilled() for process ID: 0",
                  "[0] ProcessManager::killProcess completed for process ID: 0 (PID reset from 0 "
                  "to -1)",
                  "System: 02 00 00 00",
              }));
    host.clear();
    // With the system process's PID reset to -1, this create report on PID 0 matches no process
    // and creates nothing. The Log instance still takes its line.
    host.created(PingType, 17);
    host.text(30, "still here\n");
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] ProcessManager::process - no matching process for PID: 0",
                  "Log: 73 74 69 6C 6C 20 68 65 72 65 0A",
              }));
}

// A negative type is sent as its byte, -3 as 0xFD. Its PID is registered for passthrough, so each
// message on PID 40, an empty one included, is handed on unchanged as "Shell" until the kill
// removes the PID.
TEST(ProcessLifecycle, DynamicTypePassesThroughAsShell) {
    ProcessHost host(v31.revision, v31.transport);
    host.created(-3, 40);
    host.message(40, {0xDE, 0xAD, 0x00});
    host.message(40, {});
    host.killed(-3, 40);
    host.message(40, {0x01});
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::createSuccess - ProcessID=dynamic(-3, raw=253), PID=40",
                  "[0] ProcessManager::createProcess - unknown process type (ProcessID=-3)",
                  "[0] ProcessManager::createProcess - registered unknown PID passthrough=40",
                  "System: 00 28 00 FD",
                  "[0] ProcessManager::process - passthrough payload for unknown PID: 40",
                  "Shell: DE AD 00",
                  "[0] ProcessManager::process - passthrough payload for unknown PID: 40",
                  "Shell: ",
                  "[0] SystemInformation::killSuccess - ProcessID=dynamic(-3, raw=253), PID=40",
                  "[0] ProcessManager::killProcess called for process ID: -3",
                  "[0] ProcessManager::killProcess - unknown process type (ProcessID=-3)",
                  "[0] ProcessManager::killProcess - removed unknown PID passthrough=40",
                  "System: 02 28 00 FD",
                  "[0] ProcessManager::process - no matching process for PID: 40",
              }));
}

// Type 12 has no handler. On PID 40 it is registered for passthrough, but on PID 0 no registration
// line appears. PID 0 keeps reaching the system process, which reads kind 5 as an unknown status.
// The kill of type 12 finds nothing to remove, so PID 40 still passes through afterwards.
TEST(ProcessLifecycle, TypeWithoutHandlerPassesThroughUnlessGivenPidZero) {
    ProcessHost host(v31.revision, v31.transport);
    host.created(12, 40);
    host.created(12, 0);
    host.killed(12, 0);
    host.killed(-128, 41);
    host.message(40, {0x05});
    host.message(0, {0x05, 0x00, 0x00, 0x00});
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::createSuccess - ProcessID=12, PID=40",
                  "[2] ProcessManager::createProcess - ProcessID=12 not found in map",
                  "[0] ProcessManager::createProcess - registered unknown PID passthrough=40",
                  "System: 00 28 00 0C",
                  "[0] SystemInformation::createSuccess - ProcessID=12, PID=0",
                  "[2] ProcessManager::createProcess - ProcessID=12 not found in map",
                  "System: 00 00 00 0C",
                  // PID 0 is never taken off the passthrough PIDs either.
                  "[0] SystemInformation::killSuccess - ProcessID=12, PID=0",
                  "[0] ProcessManager::killProcess called for process ID: 12",
                  "[2] ProcessManager::killProcess - ProcessID=12 not found in map",
                  "System: 02 00 00 0C",
                  "[0] SystemInformation::killSuccess - ProcessID=dynamic(-128, raw=128), PID=41",
                  "[0] ProcessManager::killProcess called for process ID: -128",
                  "[0] ProcessManager::killProcess - unknown process type (ProcessID=-128)",
                  "[0] ProcessManager::killProcess - removed unknown PID passthrough=41",
                  "System: 02 29 00 80",
                  "[0] ProcessManager::process - passthrough payload for unknown PID: 40",
                  "Shell: 05",
                  "[2] SystemInformation::unknown status=5 (size=4) pidField=0 processIdField=0 "
                  "bytes=[05 00 00 00]",
                  "System: 05 00 00 00",
              }));
}

// PIDs are read as unsigned 16-bit numbers. 0xFFFF is 65535 and 0x8000 is 32768, never negative.
// Type -1 is sent as byte 255, so its create report is 00 FF FF FF.
TEST(ProcessLifecycle, HighPidsAreUnsigned) {
    ProcessHost host(v4.revision, v4.transport);
    host.message(65535, {0x01});
    host.created(-1, 65535);
    host.message(65535, {0x02});
    host.created(PingType, 32768);
    host.text(32768, "p");
    host.killed(PingType, 32768);
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] ProcessManager::process - no matching process for PID: 65535",
                  "[0] SystemInformation::createSuccess - ProcessID=dynamic(-1, raw=255), "
                  "PID=65535",
                  "[0] ProcessManager::createProcess - unknown process type (ProcessID=-1)",
                  "[0] ProcessManager::createProcess - registered unknown PID passthrough=65535",
                  "System: 00 FF FF FF",
                  "[0] ProcessManager::process - passthrough payload for unknown PID: 65535",
                  "Shell: 02",
                  "[0] SystemInformation::createSuccess - ProcessID=2, PID=32768",
                  "[0] ProcessManager::createProcess setting PID 32768 for process 2",
                  "System: 00 00 80 02",
                  "[0] SystemInformation::killSuccess - ProcessID=2, PID=32768",
                  "[0] ProcessManager::killProcess called for process ID: 2",
                  "[0] ProcessManager::killProcess calling onKilled() for process ID: 2",
                  "Ping: 70 00",
                  "[0] ProcessManager::killProcess completed for process ID: 2 (PID reset from "
                  "32768 to -1)",
                  "System: 02 00 80 02",
              }));
}

// Log (6) and Ping (2) both claim PID 50. A message goes to Ping, the lower type, until Ping is
// killed. After that, Log takes the PID's messages.
TEST(ProcessLifecycle, LowestProcessTypeWinsASharedPid) {
    ProcessHost host(v4.revision, v4.transport);
    host.created(LogType, 50);
    host.created(PingType, 50);
    host.text(50, "x\n");
    host.killed(PingType, 50);
    host.text(50, "y\n");
    EXPECT_EQ(host.processPayloads(),
              (std::vector<Payload>{{"Ping", textOf("x\n", true)}, {"Log", textOf("y\n")}}));
}

// A system message shorter than four bytes is logged and dropped, with no System payload handed
// on.
TEST(SystemProcess, ShortMessagesAreDropped) {
    ProcessHost host(v4.revision, v4.transport);
    host.message(0, {0x00, 0x11, 0x00});
    host.message(0, {});
    EXPECT_EQ(host.events(), (std::vector<std::string>{
                                 "[2] System::process - invalid payload (size=3)",
                                 "[2] System::process - invalid payload (size=0)",
                             }));
}

// The create report 00 02 01 02 names PID 0x0102, which is 258. Its extra bytes AA BB ride along
// in the System payload. Unknown kinds 7 and 238 are logged with all their bytes and still handed
// on.
TEST(SystemProcess, BytesAfterTheFourthAreHandedOnButNotDecoded) {
    ProcessHost host(v4.revision, v4.transport);
    host.message(0, {0x00, 0x02, 0x01, 0x02, 0xAA, 0xBB});
    host.text(258, "p");
    host.message(0, {0x07, 0x05, 0x00, 0x02});
    host.message(0, {0xEE, 0x05, 0x00, 0xFA, 0x0B, 0xC0});
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::createSuccess - ProcessID=2, PID=258",
                  "[0] ProcessManager::createProcess setting PID 258 for process 2",
                  "System: 00 02 01 02 AA BB",
                  "[2] SystemInformation::unknown status=7 (size=4) pidField=5 processIdField=2 "
                  "bytes=[07 05 00 02]",
                  "System: 07 05 00 02",
                  "[2] SystemInformation::unknown status=238 (size=6) pidField=5 "
                  "processIdField=250 bytes=[ee 05 00 fa 0b c0]",
                  "System: EE 05 00 FA 0B C0",
              }));
}

// ---- User events -------------------------------------------------------------------------------

struct UserEventCase {
    const char* revision;
    Transport transport;
    Bytes message;
    // For example, bytes 78 56 34 12 give 0x12345678 as the low half, and the clock's 0x0000018B
    // stays as the upper half.
    bool deviceTime;  // low 32 bits from the message, upper from the host clock
};

class UserEvents : public ::testing::TestWithParam<UserEventCase> {};

// Each case sends one user event (kind 0x04) on PID 0 and checks which clock its timestamp came
// from.
TEST_P(UserEvents, TakeTheTimeTheFirmwareGives) {
    const UserEventCase& c = GetParam();
    ProcessHost host(c.revision, c.transport);
    // The host clock's lower half is anything but the device's time.
    TestClock::setWall(0x0000018BABCDEF01);
    host.message(0, c.message);
    const uint64_t time = c.deviceTime ? 0x0000018B12345678u : 0x0000018BABCDEF01u;
    EXPECT_EQ(host.userEvents, std::vector<uint64_t>{time});
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::userEvent - timestamp=" + std::to_string(time),
                  "System: " + TenvikTest::hexBytes(c.message)}));
}

INSTANTIATE_TEST_SUITE_P(
    ClockModes, UserEvents,
    ::testing::Values(UserEventCase{"3.5.59", Transport::V31, {0x04, 0x78, 0x56, 0x34, 0x12}, false},
                      UserEventCase{"3.5.59", Transport::V31, {0x04, 0x00, 0x00, 0x00}, false},
                      UserEventCase{"3.5.60", Transport::V31, {0x04, 0x78, 0x56, 0x34, 0x12}, true},
                      UserEventCase{"3.5.60", Transport::V31, {0x04, 0x78, 0x56, 0x34, 0x12, 0x99}, true},
                      // Too short for the device time: the host clock's time.
                      UserEventCase{"3.5.60", Transport::V31, {0x04, 0x78, 0x56, 0x34}, false},
                      UserEventCase{"4.0.0", Transport::V4, {0x04, 0x78, 0x56, 0x34, 0x12}, true}));

// ---- A host that feeds the device's messages from inside its payload callback -------------------
// A chunk fed from inside a callback waits until the chunk in progress is done, so a handler is
// never entered again while it reports.

TEST(ReentrantHost, HandlerBeingKilledTakesNoMessage) {
    ProcessHost host(v4.revision, v4.transport);
    host.created(PingType, 17);
    // Feeds a message for PID 17 while the kill is handing on the Ping payload. The message is
    // taken only once the kill has finished.
    host.onEachPayload = [&](const Payload& payload) {
        if (payload.name == "Ping") {
            // Cleared first, so the nested feed cannot call this hook again.
            host.onEachPayload = nullptr;
            host.text(17, "late");
        }
    };
    host.clear();
    host.killed(PingType, 17);
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::killSuccess - ProcessID=2, PID=17",
                  "[0] ProcessManager::killProcess called for process ID: 2",
                  "[0] ProcessManager::killProcess calling onKilled() for process ID: 2",
                  "Ping: 00",
                  "[0] ProcessManager::killProcess completed for process ID: 2 (PID reset from 17 "
                  "to -1)",
                  "System: 02 11 00 02",
                  "[0] ProcessManager::process - no matching process for PID: 17",
              }));
}

// The Ping payload "old" is handed on while PID 18 replaces PID 17, and the hook feeds a message
// for PID 17 at that moment.
TEST(ReentrantHost, MessageFedDuringAReplacementIsTakenAfterIt) {
    ProcessHost host(v4.revision, v4.transport);
    host.created(PingType, 17);
    host.text(17, "old");
    host.onEachPayload = [&](const Payload& payload) {
        if (payload.name == "Ping") {
            host.onEachPayload = nullptr;
            host.text(17, "+");  // still the old instance's PID
        }
    };
    host.created(PingType, 18);
    host.killed(PingType, 18);
    // By the time the fed message is taken the new instance holds PID 18: the old PID matches
    // no process, and neither instance's text is mixed with it.
    EXPECT_EQ(host.processPayloads(), (std::vector<Payload>{{"Ping", textOf("old", true)},
                                                            {"Ping", textOf("", true)}}));
}

// Carries the SDK into the C callback, so the callback can feed further chunks through it.
struct HeldPayload {
    TenvikSDK* sdk = nullptr;
    std::vector<Bytes> seen;  // what the payload pointer showed before and after feeding more
    std::vector<Payload> later;
};

Bytes logMessageV4(const std::string& text) {
    return TenvikTest::DeviceFrames::v4Message(textOf(text), 6);
}

// The first Log payload's callback feeds two more messages while it still holds the payload
// pointer. Those messages are processed only after the callback returns, so the pointer shows
// "first\n" both before and after. Their text, 3000 'm' then "end\n", comes as one later payload.
TEST(ReentrantHost, PayloadBytesStayValidWhileTheHostFeedsMore) {
    HeldPayload held;
    held.sdk = TenvikSDK_create("4.0.0", 5);
    TenvikSDK_set_context(&held, held.sdk);
    TenvikSDK_set_payload_callback(
        [](void* context, const char* name, const uint8_t* data, size_t size) {
            auto& self = *static_cast<HeldPayload*>(context);
            if (std::string(name) != "Log") {
                return;
            }
            // After the first payload, any Log payload is only recorded and feeds nothing more, so
            // the nesting stops at one level.
            if (!self.seen.empty()) {
                self.later.push_back({name, Bytes(data, data + size)});
                return;
            }
            self.seen.emplace_back(data, data + size);
            // Long enough to make the handler's buffer grow.
            const Bytes more = logMessageV4(std::string(3000, 'm'));
            TenvikSDK_process_ble_chunk(more.data(), static_cast<int>(more.size()), self.sdk);
            const Bytes tail = logMessageV4("end\n");
            TenvikSDK_process_ble_chunk(tail.data(), static_cast<int>(tail.size()), self.sdk);
            self.seen.emplace_back(data, data + size);
        },
        held.sdk);
    // The create report on PID 0: kind 0, PID 6, type 6 (Log), matching the PID that logMessageV4
    // sends on.
    const Bytes create = TenvikTest::DeviceFrames::v4Message({0x00, 0x06, 0x00, 0x06}, 0);
    TenvikSDK_process_ble_chunk(create.data(), static_cast<int>(create.size()), held.sdk);
    const Bytes first = logMessageV4("first\n");
    TenvikSDK_process_ble_chunk(first.data(), static_cast<int>(first.size()), held.sdk);
    // By the time the outer call has returned, the nested chunks have been processed, so
    // everything is recorded before the SDK is destroyed.
    TenvikSDK_destroy(held.sdk);

    ASSERT_EQ(held.seen.size(), 2u);
    EXPECT_EQ(held.seen[0], textOf("first\n"));
    EXPECT_EQ(held.seen[1], textOf("first\n"));
    EXPECT_EQ(held.later,
              (std::vector<Payload>{{"Log", textOf(std::string(3000, 'm') + "end\n")}}));
}

// ---- What the host does wrong ---------------------------------------------------------------------

TEST(PayloadCallback, ThrowingLeavesTheHandlerWorking) {
    ProcessHost host(v4.revision, v4.transport);
    host.created(LogType, 6);
    int thrown = 0;
    host.onEachPayload = [&](const Payload& payload) {
        if (payload.name != "Log") {
            return;
        }
        ++thrown;
        if (thrown == 1) {
            throw std::runtime_error("host failure");
        }
        if (thrown == 2) {
            throw 42;
        }
    };
    host.clear();
    host.text(6, "one\n");
    host.text(6, "two\n");
    host.text(6, "three\n");
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{
                  "[2] ProcessManager::didReceivePayload - exception in payload callback",
                  "[2] ProcessManager::didReceivePayload - exception in payload callback",
                  "Log: 74 68 72 65 65 0A",
              }));
}

// With the callback set to null, the handler still collects "lost" and runs its kill. Each payload
// it would hand on, the Ping text and then the System report, becomes a "callback is null" line.
TEST(PayloadCallback, WithoutOneTheHandlerCarriesOn) {
    ProcessHost fresh(v4.revision, v4.transport);
    fresh.created(PingType, 6);
    TenvikSDK_set_payload_callback(nullptr, fresh.sdk);
    fresh.text(6, "lost");
    fresh.killed(PingType, 6);
    EXPECT_EQ(fresh.events(),
              (std::vector<std::string>{
                  "[0] SystemInformation::createSuccess - ProcessID=2, PID=6",
                  "[0] ProcessManager::createProcess setting PID 6 for process 2",
                  "System: 00 06 00 02",
                  "[0] SystemInformation::killSuccess - ProcessID=2, PID=6",
                  "[0] ProcessManager::killProcess called for process ID: 2",
                  "[0] ProcessManager::killProcess calling onKilled() for process ID: 2",
                  "[0] ProcessManager::didReceivePayload - callback is null",
                  "[0] ProcessManager::killProcess completed for process ID: 2 (PID reset from 6 "
                  "to -1)",
                  "[0] ProcessManager::didReceivePayload - callback is null",
              }));
}

// ---- Bodies too short for what they announce ------------------------------------------------------

TEST(ShortBodies, SetStatusBodyIsReportedAndDropped) {
    // A status body needs 16 bytes. At 15 or 0 bytes the kill logs the size it found and hands on
    // nothing.
    for (const Bytes& body : {Bytes(15, 0x01), Bytes{}}) {
        ProcessHost host(v31.revision, v31.transport);
        host.created(SetType, 9);
        host.message(9, body, 2);
        host.clear();
        host.killed(SetType, 9);
        EXPECT_TRUE(host.processPayloads().empty());
        EXPECT_NE(std::find(host.timeline.begin(), host.timeline.end(),
                            "[1] Set::onKilled wrong size " + std::to_string(body.size())),
                  host.timeline.end());
        // The options went back to 0 and the buffer is empty: the next instance is a text.
        host.created(SetType, 10);
        host.killed(SetType, 10);
        // The second instance gets no messages, so it reads as text and hands on just a zero byte.
        EXPECT_EQ(host.processPayloads(), (std::vector<Payload>{{"Set", {0x00}}}));
    }
}

// What the last message of an instance said about its body outlives the instance: the options
// of a status body go back to 0 once it is read, the kind of a memory information body stays.
struct FollowingInstanceCase {
    // Each case runs a first instance with one message, then a second instance with no messages on
    // the next PID.
    const char* label;
    int type;
    Bytes body;  // the only message of the first instance
    uint64_t options;
    std::vector<Payload> payloads;  // of the first instance, then of an instance without messages
    const char* line;               // a line the second instance gives, if any
    // Lets test output name the case by its label instead of printing its bytes.
    friend void PrintTo(const FollowingInstanceCase& c, std::ostream* out) { *out << c.label; }
};

class FollowingInstance : public ::testing::TestWithParam<FollowingInstanceCase> {};

// Compares the payloads of both instances in order, then looks for the line the second instance is
// expected to log, if the case names one.
TEST_P(FollowingInstance, ReadsItsBodyAsTheLastMessageLeftIt) {
    const FollowingInstanceCase& c = GetParam();
    ProcessHost host(v31.revision, v31.transport);
    host.created(c.type, 9);
    host.message(9, c.body, c.options);
    host.killed(c.type, 9);
    host.created(c.type, 10);
    host.killed(c.type, 10);
    EXPECT_EQ(host.processPayloads(), c.payloads);
    if (c.line != nullptr) {
        EXPECT_NE(std::find(host.timeline.begin(), host.timeline.end(), c.line),
                  host.timeline.end());
    }
}

// Set goes back to text after reading a status body, so its second instance gives {0}. Memory
// stays in information mode, so its empty second instance is logged as wrong size 0 and gives no
// payload.
const std::vector<FollowingInstanceCase> followingInstanceCases = {
    {"SetStatusThenText", SetType, statusBody, 2,
     {{"Stat", textOf(statusText)}, {"Set", {0x00}}}, nullptr},
    {"MemoryInformationThenInformation", MemoryType, memoryBody, 1,
     {{"MemoryInfo", textOf(memoryText)}}, "[1] Memory::parseMemoryInfoMessage wrong size 0"},
};

INSTANTIATE_TEST_SUITE_P(Bodies, FollowingInstance, ::testing::ValuesIn(followingInstanceCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// An 11-byte information body is logged and dropped. The next instance on the same PID still
// decodes a proper 12-byte body.
TEST(ShortBodies, MemoryInformationOfWrongSizeIsReported) {
    ProcessHost host(v31.revision, v31.transport);
    host.created(MemoryType, 9);
    host.message(9, Bytes(11, 0x01), 1);
    host.killed(MemoryType, 9);
    host.created(MemoryType, 9);
    host.message(9, memoryBody, 1);
    host.killed(MemoryType, 9);
    EXPECT_NE(std::find(host.timeline.begin(), host.timeline.end(),
                        "[1] Memory::parseMemoryInfoMessage wrong size 11"),
              host.timeline.end());
    EXPECT_EQ(host.processPayloads(), (std::vector<Payload>{{"MemoryInfo", textOf(memoryText)}}));
}

// ---- Collect --------------------------------------------------------------------------------------

struct CollectCase {
    // A firmware revision, the transport to send on, how many empty signal blocks to append, and
    // the lines the session reader is expected to log.
    const char* revision;
    Transport transport;
    int emptyBlocks;
    std::vector<std::string> sessionLines;
};

class CollectSessions : public ::testing::TestWithParam<CollectCase> {};

// The session format follows the firmware: 15 signals before 3.7.86, 16 from it, 18 from 4.0.0.
// A payload with fewer blocks than the format expects shows where the reading stopped.
TEST_P(CollectSessions, ReadTheSignalCountOfTheFirmware) {
    const CollectCase& c = GetParam();
    ProcessHost host(c.revision, c.transport);
    host.created(CollectType, 21);
    // A 17-byte header; every signal block after it here is just a zero 2-byte length.
    Bytes session(17, 0);
    session[5] = 0x01;  // some time in 2005
    session[13] = 0x01;
    // Each block adds 2 bytes. For example, 15 blocks give 17 + 2×15 = 47 bytes.
    session.resize(17 + 2 * static_cast<size_t>(c.emptyBlocks), 0);
    host.clear();
    host.message(21, session);
    EXPECT_EQ(host.events(), c.sessionLines);
}

// 3.7.86 expects 16 signals. With 15 blocks the payload ends at 47, where the 16th length would
// start.
const std::string missingLengthAt47 =
    "[2] Session::deserialize: not enough bytes for signal size (required=2, offset=47, "
    "payload=47)";
// With 16 blocks, 17 + 2×16 = 49. Revision 4.0.0 expects 18 signals, so the 17th length is missing
// there.
const std::string missingLengthAt49 =
    "[2] Session::deserialize: not enough bytes for signal size (required=2, offset=49, "
    "payload=49)";

INSTANTIATE_TEST_SUITE_P(
    Formats, CollectSessions,
    ::testing::Values(CollectCase{"3.7.85", Transport::V31, 15, {}},
                      CollectCase{"3.7.86", Transport::V31, 15, {missingLengthAt47}},
                      CollectCase{"3.7.86", Transport::V31, 16, {}},
                      CollectCase{"4.0.0", Transport::V4, 16, {missingLengthAt49}},
                      CollectCase{"4.0.0", Transport::V4, 18, {}}));

// An empty message is still handed to the session reader, which logs the empty payload.
TEST(CollectSessionsEdge, EmptyMessageIsStillASession) {
    ProcessHost host(v4.revision, v4.transport);
    host.created(CollectType, 21);
    host.clear();
    host.message(21, {});
    EXPECT_EQ(host.events(),
              (std::vector<std::string>{"[2] Session::deserialize: empty payload"}));
}

}  // namespace
