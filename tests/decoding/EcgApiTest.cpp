// ECG decoding through processECGPackage: the six layouts, the firmware that selects each,
// upsampling, timestamps and the device-time join.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HostCallbackRecorder.h"
#include "LogRecorder.h"
#include "PacketSender.h"
#include "TestClock.h"
#include "tenvik_sdk.h"

namespace {

using TenvikTest::Bytes;
using TenvikTest::HostCallbackRecorder;
using TenvikTest::LogLine;
using TenvikTest::LogRecorder;
using TenvikTest::sendPacket;
using TenvikTest::sendPackets;
using TenvikTest::TestClock;
using Values = std::vector<double>;

// Six signed 24-bit little-endian samples: 0.25, −0.25, 0.49999994, 2^-24, −0.5, 0.
const Bytes ecg18 = {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x7F,
                     0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00};
// Each value is the raw signed 24-bit integer divided by 2^24. For example, bytes 00 00 40 read as
// 0x400000 = 4194304, which gives 0.25, and FF FF 7F read as 0x7FFFFF, which gives 0.49999994.
const Values ecg18Samples = {0.25, -0.25, 0.4999999403953552, 5.960464477539063e-08, -0.5, 0.0};

// Ten signed 16-bit little-endian samples (× 2^-16): 0.25, −0.25, 0.49998474, −0.5, 2^-16,
// 0, 0.125, −0.125, 0.0625, −0.0625.
const Bytes ecg16x10 = {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x00, 0x80, 0x01, 0x00,
                        0x00, 0x00, 0x00, 0x20, 0x00, 0xE0, 0x00, 0x10, 0x00, 0xF0};
// Each sample preceded by its midpoint with the one before (0 before the first).
const Values ecg16x10Outputs = {0.125, 0.25, 0.0, -0.25, 0.12499237060546875,
                                0.4999847412109375, -7.62939453125e-06, -0.5,
                                -0.24999237060546875, 1.52587890625e-05, 7.62939453125e-06,
                                0.0, 0.0625, 0.125, 0.0, -0.125, -0.03125, 0.0625, 0.0,
                                -0.0625};

// The little-endian device time with room for `more` bytes after it.
Bytes deviceTimePrefix(uint32_t deviceTime, size_t more) {
    Bytes bytes;
    bytes.reserve(4 + more);
    // Writes the low byte first, so a device time of 16 becomes 10 00 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(deviceTime >> shift));
    }
    return bytes;
}

// A device time, then five 24-bit samples 0.25, −0.25, 0.49999994, 2^-24, −0.5, then byte 19.
Bytes deviceTimed24(uint32_t deviceTime, uint8_t last) {
    Bytes bytes = deviceTimePrefix(deviceTime, 16);
    // Only the first 15 bytes of ecg18 are copied, which is five 3-byte samples with the trailing
    // zero sample dropped. That leaves 4 + 15 + 1 = 20 bytes with `last` as the final byte.
    bytes.insert(bytes.end(), ecg18.begin(), ecg18.begin() + 15);
    bytes.push_back(last);
    return bytes;
}
// Five samples give ten outputs, each sample preceded by its midpoint with the one before. For
// example, the midpoint of 0.49999994 and 2^-24 rounds to 0.25.
const Values deviceTimed24Outputs = {0.125, 0.25, 0.0, -0.25, 0.12499997019767761,
                                     0.4999999403953552, 0.25, 5.960464477539063e-08,
                                     -0.2499999701976776, -0.5};

// A device time, then the first eight 16-bit samples of ecg16x10.
Bytes deviceTimed16(uint32_t deviceTime) {
    Bytes bytes = deviceTimePrefix(deviceTime, 16);
    // Sixteen bytes are eight 16-bit samples, so the packet is 4 + 16 = 20 bytes.
    bytes.insert(bytes.end(), ecg16x10.begin(), ecg16x10.begin() + 16);
    return bytes;
}

// Every test calls create with a firmware revision before sending, because send passes
// host.handle() to the decoder. TearDown removes the log hook that create installed.
class Ecg : public ::testing::Test {
protected:
    void TearDown() override { LogRecorder::uninstall(); }
    void create(const std::string& revision) {
        ASSERT_NE(host.create(revision), nullptr);
        // The recorder is installed after creation, so it captures only lines logged while packets
        // are decoded.
        log.install();
    }
    void send(const Bytes& bytes) { sendPacket(processECGPackage, bytes, host.handle()); }
    // Returns the timestamps of the "ecg" events in delivery order.
    std::vector<uint64_t> stamps() const {
        std::vector<uint64_t> out;
        for (const auto& event : host.named("ecg")) {
            out.push_back(event.timestamp);
        }
        return out;
    }

    HostCallbackRecorder host;
    LogRecorder log;
};

// ---- Values and timestamps ---------------------------------------------------------------------

TEST_F(Ecg, Version1DeliversTheSamplesWithThePacketTimestamp) {
    create("2.2.2");
    TestClock::advance(1234);
    send(ecg18);
    EXPECT_EQ(host.values("ecg"), ecg18Samples);
    // Version 1 does not upsample, so all six samples share the wall time of the packet's arrival:
    // wallStart + 1234.
    EXPECT_EQ(stamps(), std::vector<uint64_t>(6, TestClock::wallStart + 1234));
}

TEST_F(Ecg, Version1OnTheOldestFirmwareReportsTheLeadOffWearStateAtOnce) {
    create("2.1.9");
    send(Bytes(18, 0));
    // The first result of the lead-off test is reported with the first packet, since the
    // wear state starts unknown; afterwards only changes between 3 and 0 are reported.
    ASSERT_EQ(host.values("wear_state").size(), 1u);
    // The next 200 flat packets may produce one change, from 3 to 0, or none at all, so the checks
    // below accept either case.
    sendPackets(processECGPackage, Bytes(18, 0), 200, host.handle());
    const Values states = host.values("wear_state");
    ASSERT_LE(states.size(), 2u);
    EXPECT_EQ(states.back(), 0.0) << "a flat signal is lead on";
    if (states.size() == 2) {
        EXPECT_EQ(states[0], 3.0);
    }
}

TEST_F(Ecg, Version1FromFirmware2_2_0HasNoLeadOffTest) {
    create("2.2.0");
    sendPackets(processECGPackage, Bytes(18, 0), 200, host.handle());
    EXPECT_TRUE(host.named("wear_state").empty());
    // 200 packets × 6 samples = 1200 events, one per sample.
    EXPECT_EQ(host.named("ecg").size(), 1200u);
}

TEST_F(Ecg, Version2DoublesTheRateTwoMillisecondsApart) {
    create("2.2.14");
    send(ecg16x10);
    EXPECT_EQ(host.values("ecg"), ecg16x10Outputs);
    const auto times = stamps();
    ASSERT_EQ(times.size(), 20u);
    for (size_t i = 0; i < times.size(); ++i) {
        // The clock is never advanced, so ten samples become twenty outputs from wallStart to
        // wallStart + 38, two milliseconds apart.
        EXPECT_EQ(times[i], TestClock::wallStart + 2 * i);
    }
}

TEST_F(Ecg, TheLastSampleCarriesIntoTheNextPacket) {
    create("2.2.14");
    send(ecg16x10);
    // clear drops only the recorded events. The decoder keeps −0.0625 as the carried sample.
    host.clear();
    send(ecg16x10);
    // Midpoint of −0.0625 (the last sample) and 0.25.
    EXPECT_EQ(host.values("ecg").at(0), 0.09375);
}

TEST_F(Ecg, Version5IgnoresTheLastTwoBytes) {
    create("2.3.23");
    Bytes packet = ecg18;
    packet.push_back(0x09);
    packet.push_back(0xFF);
    send(packet);
    // The first five samples give these ten outputs, and the sixth sample is appended below. Six
    // 24-bit samples fill bytes 0–17, so the trailing 0x09 produces neither a wear state nor the
    // log line that version 6 writes for it.
    Values expected = deviceTimed24Outputs;
    // The sixth sample 0 after −0.5.
    expected.push_back(-0.25);
    expected.push_back(0.0);
    EXPECT_EQ(host.values("ecg"), expected);
    EXPECT_TRUE(host.named("wear_state").empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Ecg, Version3JoinsTheDeviceTimeWithTheUpperHalfOfTheClock) {
    create("3.2.30");
    // The host clock's lower half is anything but the device time.
    TestClock::setWall(0x0000018BABCDEF01);
    // A device time of 16 is 0x10, so the joined base is 0x0000018B00000010.
    send(deviceTimed16(16));
    const auto times = stamps();
    ASSERT_EQ(times.size(), 16u);
    for (size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i], 0x0000018B00000010 + 2 * i);
    }
    // Sixteen outputs from eight samples match the start of ecg16x10Outputs, because the carried
    // sample starts at 0 as it did there.
    const Values expected(ecg16x10Outputs.begin(), ecg16x10Outputs.begin() + 16);
    EXPECT_EQ(host.values("ecg"), expected);
}

TEST_F(Ecg, OutputTimesCarryPastTheLow32Bits) {
    create("3.3.34");
    // Outputs step by 2 ms: 0xFFFFFFFA, 0xFFFFFFFC, 0xFFFFFFFE, then 2^32. The last output is
    // 0xFFFFFFFA + 18 = 2^32 + 12, so the addition carries into the upper half.
    send(deviceTimed24(0xFFFFFFFA, 0));
    const auto times = stamps();
    ASSERT_EQ(times.size(), 10u);
    const uint64_t upper = TestClock::wallStart >> 32;
    EXPECT_EQ(times[0], (upper << 32) | 0xFFFFFFFAu);
    EXPECT_EQ(times[2], (upper << 32) | 0xFFFFFFFEu);
    EXPECT_EQ(times[3], (upper + 1) << 32);
    EXPECT_EQ(times[9], ((upper + 1) << 32) | 12u);
}

TEST_F(Ecg, Version4DecodesFiveSamplesAndIgnoresByte19) {
    create("3.3.34");
    // On 3.3.34 the same 0x03 byte yields no wear state, whereas 3.3.41 below reports it.
    send(deviceTimed24(1000, 0x03));
    EXPECT_EQ(host.values("ecg"), deviceTimed24Outputs);
    EXPECT_TRUE(host.named("wear_state").empty());
}

TEST_F(Ecg, Version6ReportsTheWearStateBeforeTheSamples) {
    create("3.3.41");
    send(deviceTimed24(1000, 0x03));
    // Eleven events: one wear_state and ten ecg outputs.
    ASSERT_EQ(host.names().size(), 11u);
    EXPECT_EQ(host.names().front(), "wear_state");
    EXPECT_EQ(host.values("wear_state"), Values{3});
    EXPECT_EQ(host.values("ecg"), deviceTimed24Outputs);
    // The low 32 bits of the first sample's time are the device time.
    EXPECT_EQ(host.named("ecg").at(0).timestamp & 0xFFFFFFFFu, 1000u);

    // The same state again is no change.
    host.clear();
    send(deviceTimed24(2000, 0x03));
    EXPECT_TRUE(host.named("wear_state").empty());
    // 0x00 differs from the last reported 3, so it is reported.
    send(deviceTimed24(3000, 0x00));
    EXPECT_EQ(host.values("wear_state"), Values{0});
}

TEST_F(Ecg, Version6LogsAWearStateAbove5AndStillDecodes) {
    create("3.6.0");
    send(deviceTimed24(1000, 0x09));
    // The out-of-range value 9 is logged at level 1, and no wear_state event is sent.
    EXPECT_EQ(log.lines(),
              (std::vector<LogLine>{{1, "DataConverter.parseWearState: value = 9"}}));
    EXPECT_TRUE(host.named("wear_state").empty());
    EXPECT_EQ(host.values("ecg"), deviceTimed24Outputs);
}

TEST_F(Ecg, SamplesAdvanceWhileNoOneListens) {
    create("2.2.14");
    host.registerAll("ecg");
    send(ecg16x10);
    host.registerAll();
    send(ecg16x10);
    // 0.09375 is the midpoint of −0.0625 and 0.25, so the first packet's last sample was still
    // carried even though no "ecg" output from it was recorded.
    EXPECT_EQ(host.values("ecg").at(0), 0.09375);
}

TEST_F(Ecg, AWrongSizeLeavesThePreviousSample) {
    create("2.2.14");
    send(ecg16x10);
    // This 19-byte packet is not the 20 bytes this firmware decodes. The 0.09375 below shows it
    // left −0.0625 as the carried sample instead of a 0x7F-based value.
    send(Bytes(19, 0x7F));
    host.clear();
    send(ecg16x10);
    EXPECT_EQ(host.values("ecg").at(0), 0.09375);
}

}  // namespace
