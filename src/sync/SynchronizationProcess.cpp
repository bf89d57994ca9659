#include "sync/SynchronizationProcess.h"

#include <cstddef>
#include <limits>

#include "common/ByteConverters.h"
#include "common/ByteOrder.h"
#include "common/FieldReaders.h"
#include "common/Forward.h"
#include "common/Log.h"
#include "common/SizeCheck.h"
#include "decoding/PacketLayout.h"

namespace Tenvik {

using namespace PacketLayout;

namespace {

using Decoders = LayoutDecoders<SynchronizationProcess, uint32_t>;

// Filter inputs per sample of respiration layout 1.
constexpr int respirationRepeat = mostRespirationVersion1Repeats;
constexpr uint64_t ecgVersion3SpacingMs = 1;

bool hasLength(const char* decoder, const uint8_t* record, uint32_t size, int expected) {
    return Tenvik::hasExactSize("Synchronization", decoder, record, size, expected);
}

// 0.02-kelvin steps to degrees Celsius.
float kelvinStepsToCelsius(uint16_t raw) {
    const auto kelvin = static_cast<float>(raw * 0.02);
    return static_cast<float>(kelvin - 273.15);
}

}  // namespace

SynchronizationProcess::SynchronizationProcess()
    : signalProcessor(this), lastRespirationSample(std::numeric_limits<float>::quiet_NaN()) {}

void SynchronizationProcess::setDataVersion(int version) {
    dataVersion = version;
    chooseLayouts();
}

void SynchronizationProcess::setFirmwareVersion(const FirmwareVersion& firmware) {
    firmwareVersion = firmware;
    chooseLayouts();
}

void SynchronizationProcess::chooseLayouts() {
    layouts = Tenvik::chooseLayouts(LayoutReader::synchronised, dataVersion, firmwareVersion);
}

void SynchronizationProcess::setContext(void* hostContext) {
    context = hostContext;
    signalProcessor.motionDetector().setContext(hostContext);
}

void SynchronizationProcess::didCalculateHeartRate(uint32_t /*value*/, uint64_t /*timestamp*/) {}

void SynchronizationProcess::didCalculateRespirationRate(uint32_t value, uint64_t timestamp) {
    forward(pastCallbacks.pastRespirationRateCallback, context, timestamp, value);
}

// ---- Temperature, heart rate, activity, steps ----------------------------------------------

void SynchronizationProcess::processTemperaturePackage(const uint8_t* record, uint32_t size,
                                                       uint64_t timestamp) {
    if (!hasLength("processTemperaturePackage", record, size, temperaturePacketSize)) {
        return;
    }
    // The estimate keeps windows of past readings: it sees only what the host receives.
    if (pastCallbacks.pastTemperatureCallback == nullptr) {
        return;
    }
    const float skin = kelvinStepsToCelsius(loadLe16(record));
    const float ambient = kelvinStepsToCelsius(loadLe16(record + ambientTemperatureOffset));
    const float value = signalProcessor.estimateBodyTemperature(skin, ambient);
    forward(pastCallbacks.pastTemperatureCallback, context, timestamp, value);
}

void SynchronizationProcess::processHeartRatePackage(const uint8_t* record, uint32_t size,
                                                     uint64_t timestamp) {
    if (!hasLength("processHeartRatePackage", record, size, heartRatePacketSize)) {
        return;
    }
    // Decoded before the first call: a host callback may feed further records.
    uint32_t rr[rrIntervalCount];
    for (int i = 0; i < rrIntervalCount; ++i) {
        rr[i] = loadLe16(record + rrIntervalOffset + 2 * i);
    }
    const uint32_t beatsPerMinute = record[heartRateOffset];
    for (const uint32_t interval : rr) {
        forward(pastCallbacks.pastRrCallback, context, timestamp, interval);
    }
    forward(pastCallbacks.pastHeartRateCallback, context, timestamp, beatsPerMinute);
}

void SynchronizationProcess::processActivityPackage(const uint8_t* record, uint32_t size,
                                                    uint64_t timestamp) {
    if (!hasLength("processActivityPackage", record, size, activityPacketSize)) {
        return;
    }
    forward(pastCallbacks.pastActivityCallback, context, timestamp, activityFromCode(record[0]));
}

void SynchronizationProcess::processStepsPackage(const uint8_t* record, uint32_t size,
                                                 uint64_t timestamp) {
    if (!hasLength("processStepsPackage", record, size, stepsPacketSize)) {
        return;
    }
    forward(pastCallbacks.pastStepsCallback, context, timestamp, readInt32LeWidened(record));
}

// ---- ECG --------------------------------------------------------------------------------------

void SynchronizationProcess::processECGPackage(const uint8_t* record, uint32_t size,
                                               uint64_t timestamp) {
    Decoders::decodeEcg(layouts, *this, record, size, timestamp);
}

// A host callback may replace or clear the callbacks, or set another context, so both are read
// again before every call. Records arrive only through the link, which holds back a chunk fed
// from inside a callback until this record is done, so the record, the outputs and the signal
// chain stay as they are meanwhile (the respiration rate is read from the record after its
// samples); values the host feeds to the live characteristics go to the live decoders' own
// chain.
void SynchronizationProcess::ecgProcessVersion1(const uint8_t* record, uint32_t size,
                                                uint64_t timestamp) {
    if (!hasLength("ecgProcessVersion1", record, size, legacyEcgPacketSize)) {
        return;
    }
    for (int i = 0; i < ecgVersion1SampleCount; ++i) {
        ecgOutput[i] = readInt24LeQ24(record + int24SampleSize * i);
    }
    forwardSamples(pastCallbacks.pastEcgCallback, context, ecgOutput, ecgVersion1SampleCount,
                   timestamp, 0);
}

void SynchronizationProcess::upsampleEcg(const uint8_t* record, EcgPoints points, uint64_t base,
                                         uint64_t spacing) {
    const int count = points(record, lastEcgSample, ecgOutput);
    forwardSamples(pastCallbacks.pastEcgCallback, context, ecgOutput, count, base, spacing);
}

void SynchronizationProcess::ecgProcessVersion2(const uint8_t* record, uint32_t size,
                                                uint64_t timestamp) {
    if (hasLength("ecgProcessVersion2", record, size, ecgPacketSize)) {
        upsampleEcg(record, &ecgVersion2Points, timestamp, 0);
    }
}

// The only layout whose outputs are spread, 1 ms apart.
void SynchronizationProcess::ecgProcessVersion3(const uint8_t* record, uint32_t size,
                                                uint64_t timestamp) {
    if (hasLength("ecgProcessVersion3", record, size, ecgPacketSize)) {
        upsampleEcg(record, &ecgVersion3Points, joinDeviceTime(record, timestamp),
                    ecgVersion3SpacingMs);
    }
}

void SynchronizationProcess::ecgProcessVersion4(const uint8_t* record, uint32_t size,
                                                uint64_t timestamp) {
    if (hasLength("ecgProcessVersion4", record, size, ecgPacketSize)) {
        upsampleEcg(record, &ecgVersion4Points, joinDeviceTime(record, timestamp), 0);
    }
}

void SynchronizationProcess::ecgProcessVersion5(const uint8_t* record, uint32_t size,
                                                uint64_t timestamp) {
    if (hasLength("ecgProcessVersion5", record, size, ecgPacketSize)) {
        upsampleEcg(record, &ecgVersion5Points, timestamp, 0);
    }
}

// ---- Respiration --------------------------------------------------------------------------------

void SynchronizationProcess::processRespirationPackage(const uint8_t* record, uint32_t size,
                                                       uint64_t timestamp) {
    Decoders::decodeRespiration(layouts, *this, record, size, timestamp);
}

void SynchronizationProcess::respirationProcessVersion1(const uint8_t* record, uint32_t size,
                                                        uint64_t timestamp) {
    if (!hasLength("respirationProcessVersion1", record, size, legacyRespirationPacketSize)) {
        return;
    }
    float inputs[maxRespirationOutputs];
    const int count = respirationVersion1Inputs(record, respirationRepeat, inputs);
    filterRespiration(inputs, count, timestamp);
}

void SynchronizationProcess::respirationProcessVersion2(const uint8_t* record, uint32_t size,
                                                        uint64_t timestamp) {
    if (!hasLength("respirationProcessVersion2", record, size, respirationPacketSize)) {
        return;
    }
    float inputs[maxRespirationOutputs];
    const int count = respirationVersion2Inputs(record, lastRespirationSample, inputs);
    filterRespiration(inputs, count, timestamp);
}

void SynchronizationProcess::filterRespiration(const float* inputs, int count,
                                               uint64_t timestamp) {
    signalProcessor.processRespirationBlock(inputs, respirationOutput,
                                            static_cast<std::size_t>(count), timestamp);
    forwardSamples(pastCallbacks.pastRespirationCallback, context, respirationOutput, count,
                   timestamp, 0);
}

// Layouts with the device's own rate: eight unfiltered points per sample, then the rate.
void SynchronizationProcess::interpolateRespiration(const uint8_t* record,
                                                    RespirationPoints points,
                                                    uint64_t timestamp) {
    const int count = points(record, lastRespirationSample, respirationOutput);
    forwardSamples(pastCallbacks.pastRespirationCallback, context, respirationOutput, count,
                   timestamp, 0);
    if (respirationRateGate.admits(timestamp)) {
        forward(pastCallbacks.pastRespirationRateCallback, context, timestamp,
                respirationRateOf(record));
    }
}

void SynchronizationProcess::respirationProcessVersion3(const uint8_t* record, uint32_t size,
                                                        uint64_t timestamp) {
    if (hasLength("respirationProcessVersion3", record, size, respirationPacketSize)) {
        interpolateRespiration(record, &respirationVersion3Points, timestamp);
    }
}

// This line names its owner "TenvikSDKMiddle" where every other line of these decoders says
// "Synchronization". That is the line's own text, which hosts may look for; it is meant, and
// stays as it is.
void SynchronizationProcess::respirationProcessVersion4(const uint8_t* record, uint32_t size,
                                                        uint64_t timestamp) {
    if (hasExactSize("TenvikSDKMiddle", "respirationProcessVersion4", record, size,
                     respirationPacketSize)) {
        interpolateRespiration(record, &respirationVersion4Points, timestamp);
    }
}

}  // namespace Tenvik
