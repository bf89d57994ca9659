/*
 * Decodes the characteristic packets the host passes in and hands the values to the host
 * callbacks. The constructor derives every firmware-dependent choice once: scales, formats, the
 * motion mode and the ECG and respiration layouts. processECGPackage and processRespirationPackage
 * then dispatch through those layouts to the versioned decoders, while the other packets are
 * decoded inline. State carried between packets includes the last ECG and respiration samples for
 * upsampling, the orientation packet's angles and quaternion for the motion packets, and the wear
 * state, which is reported only on change. Rates from the signal chain and contact changes from
 * the pressure detector return through the interface overrides and are forwarded the same way.
 */
#include "decoding/DataConverter.h"

#include <algorithm>
#include <cmath>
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

using Decoders = LayoutDecoders<DataConverter, int>;

// Every decoder starts here: exactly `expected` bytes, or one line and nothing else. A null
// buffer carries no bytes whatever size comes with it.
bool hasExactSize(const char* decoder, const uint8_t* data, int size, int expected) {
    // Passes the class name as the log prefix, so a rejected packet's line names both
    // DataConverter and the decoder.
    return Tenvik::hasExactSize("DataConverter", decoder, data, size, expected);
}

// Layouts 2 to 6 yield two outputs per device sample, and consecutive outputs are stamped this
// many ms apart.
constexpr uint64_t upsampledEcgSpacingMs = 2;
constexpr uint64_t respirationVersion1SpacingMs = 8;
constexpr uint64_t upsampledRespirationSpacingMs = 2;
// parseWearState accepts states 0 to 5; anything larger is logged and dropped.
constexpr uint32_t highestWearState = 5;
// The lead-off test of the oldest firmware's ECG maps only to these two states.
constexpr uint32_t leadOffWearState = 3;
constexpr uint32_t leadOnWearState = 0;

}  // namespace

// The pressure detector receives this object through its IPressureLeadOff base, and the signal
// processor receives it as the object that gets the rate reports.
DataConverter::DataConverter(const FirmwareVersion& firmware)
    : signalProcessor(this),
      firmwareVersion(firmware),
      pressureLeadOffDetector(static_cast<IPressureLeadOff*>(this)),
      lastRespirationSample(std::numeric_limits<float>::quiet_NaN()) {
    // Must run after firmwareVersion is set, because it overwrites the header defaults
    // (dataVersion 8, legacyFirmware true, the lead-off handler).
    chooseFirmwareVariants();
}

DataConverter::~DataConverter() = default;

// ---- Firmware options -----------------------------------------------------------------------

bool DataConverter::isAtLeast(const char* reference) const {
    // Parses the reference text on every call; the getters below pay that cost each time they are
    // asked.
    return firmwareVersion.isAtLeast(FirmwareVersion::fromText(reference));
}

void DataConverter::chooseFirmwareVariants() {
    newEcgScale = isAtLeast("2.2.0");
    // From 2.2.0 the handler is null, so ecgProcessVersion1 skips the per-sample lead-off test.
    leadOffHandler = newEcgScale ? nullptr : &DataConverter::handleEcgLeadOff;
    accelerometerScale = isAtLeast("2.2.0") ? 4096.0 : 1.0;
    // A legacyFirmware device's heart-rate values are dropped, and the ECG filter is told which
    // firmware is in use.
    legacyFirmware = !isAtLeast("2.2.2");
    respirationRepeat = isAtLeast("2.2.5") ? mostRespirationVersion1Repeats : 1;
    // The first threshold met wins; for example, 3.0.0 fails 3.4.53, passes 2.2.11 and gets mode
    // 2. Mode 0 makes both the motion and orientation decoders drop everything.
    motionMode = isAtLeast("3.4.53") ? 3 : isAtLeast("2.2.11") ? 2 : isAtLeast("2.1.0") ? 1 : 0;
    temperatureFormat = isAtLeast("3.2.26") ? 1 : 0;
    heartRateFormat = isAtLeast("3.3.41") ? 2 : isAtLeast("2.2.18") ? 1 : 0;

    // The chain is checked from the newest threshold down; for example, 3.3.40 fails 3.3.41 but
    // passes 3.3.34, giving 5.
    dataVersion = isAtLeast("3.5.59")   ? 7
                  : isAtLeast("3.3.41") ? 6
                  : isAtLeast("3.3.34") ? 5
                  : isAtLeast("3.2.30") ? 3
                  : isAtLeast("2.2.17") ? 2
                  : isAtLeast("2.2.14") ? 1
                                        : 0;
    // The 2.3 line numbered its layouts differently from 3.x.
    if (firmwareVersion.major() <= 2) {
        // On 2.x the chain gives 2 for any 2.3 release (at least 2.2.17, below 3.2.30). So 2.3.23
        // is raised to 4 and 2.3.24 or later to 7.
        if (isAtLeast("2.3.24")) {
            dataVersion = 7;
        } else if (isAtLeast("2.3.23")) {
            dataVersion = 4;
        }
    }
    // Must follow the final dataVersion, since the live decoders are picked from it.
    layouts = chooseLayouts(LayoutReader::live, dataVersion, firmwareVersion);
}

bool DataConverter::hasUserEventTimestamp() const { return isAtLeast("3.5.60"); }

int DataConverter::getSenderMode() const { return isAtLeast("3.6.66") ? 2 : 1; }

int DataConverter::getSyncMode() const { return isAtLeast("3.6.62") ? 3 : 2; }

int DataConverter::getLegacyProtocolVersion() const {
    return isAtLeast("2.2.19") ? 3 : isAtLeast("2.2.15") ? 2 : 1;
}

int DataConverter::getSessionFormat() const {
    return isAtLeast("4.0.0") ? 2 : isAtLeast("3.7.86") ? 1 : 0;
}

int DataConverter::getProcessRouting() const {
    return isAtLeast("2.2.23") ? 2 : isAtLeast("2.2.15") ? 1 : 0;
}

// ---- Registration and forwarders -------------------------------------------------------------

// Replaces the host's callbacks and keeps the live EDA and GPS ones.
void DataConverter::setHostCallbacks(const HostCallbacks& host) {
    static_cast<HostCallbacks&>(callbacks) = host;
}

void DataConverter::didCalculateHeartRate(uint32_t value, uint64_t timestamp) {
    // The interface passes the value first, but the host callback takes the timestamp before it.
    forward(callbacks.heartRateCallback, context, timestamp, value);
}

void DataConverter::didCalculateRespirationRate(uint32_t value, uint64_t timestamp) {
    forward(callbacks.respirationRateCallback, context, timestamp, value);
}

void DataConverter::didChangePressureLeadOff(int state) {
    forward(callbacks.pressureLeadOffCallback, context, state);
}

// ---- Wear state -------------------------------------------------------------------------------

void DataConverter::setWearState(uint32_t state) {
    // The field starts at initialWearState (5), so a first report of 5 is never forwarded, while
    // any other first state is.
    if (state == currentWearState) {
        return;
    }
    currentWearState = state;
    forward(callbacks.wearStateCallback, context, state);
}

void DataConverter::parseWearState(uint32_t value) {
    if (value > highestWearState) {
        logLine(LogInfo, "DataConverter.parseWearState: value = ", value);
        return;
    }
    setWearState(value);
}

void DataConverter::handleEcgLeadOff(float sample) {
    // Reached only through leadOffHandler, so only below firmware 2.2.0.
    setWearState(signalProcessor.detectLeadOff(sample) ? leadOffWearState : leadOnWearState);
}

// ---- ECG ----------------------------------------------------------------------------------------

void DataConverter::processECGPackage(const uint8_t* data, int size, uint64_t timestamp) {
    // The dispatch goes to the ecgProcessVersion method of the layout chosen for the data version;
    // a wrong size is logged there.
    Decoders::decodeEcg(layouts, *this, data, size, timestamp);
}

// A host callback may call back in: feed the next packet (decoded at once, with outputs of
// its own) or replace the callbacks. So every decoder collects a packet's outputs on its own
// stack, where a nested call cannot reach them, and the callback is read again before every
// call.
void DataConverter::ecgProcessVersion1(const uint8_t* data, int size, uint64_t timestamp) {
    if (!hasExactSize("ecgProcessVersion1", data, size, legacyEcgPacketSize)) {
        return;
    }
    float outputs[ecgVersion1SampleCount];
    for (int i = 0; i < ecgVersion1SampleCount; ++i) {
        const uint8_t* bytes = data + int24SampleSize * i;
        // Each sample is 3 bytes. From 2.2.0 they are read on the newer scale, below it on the
        // legacy front end's scale.
        const float sample = newEcgScale ? readInt24LeQ24(bytes) : readLegacyEcgInt24Le(bytes);
        // May report a new wear state, and the host feed more samples from inside the report:
        // those pass the lead-off test and the filter here, before the rest of this packet.
        if (leadOffHandler != nullptr) {
            (this->*leadOffHandler)(sample);
        }
        // Unlike layouts 2 to 6, each sample passes through the signal chain's ECG filter before
        // delivery.
        outputs[i] = signalProcessor.processEcg(sample, legacyFirmware, timestamp);
    }
    // Spacing 0 stamps every sample of the packet with the same receipt time.
    forwardSamples(callbacks.ecgCallback, context, outputs, ecgVersion1SampleCount, timestamp, 0);
}

void DataConverter::upsampleEcg(const uint8_t* data, EcgPoints points, uint64_t base) {
    float outputs[maxEcgOutputs];
    // points updates lastEcgSample, so the first midpoint of the next packet joins onto this
    // packet's last sample; these outputs are not filtered.
    const int count = points(data, lastEcgSample, outputs);
    // From the header, a base of 1000 gives outputs at 1000, 1002, 1004 and so on.
    forwardSamples(callbacks.ecgCallback, context, outputs, count, base, upsampledEcgSpacingMs);
}

void DataConverter::ecgProcessVersion2(const uint8_t* data, int size, uint64_t timestamp) {
    if (hasExactSize("ecgProcessVersion2", data, size, ecgPacketSize)) {
        // Layouts 2 and 5 are stamped with the receipt time; layouts 3, 4 and 6 with
        // joinDeviceTime of the packet's device-time field.
        upsampleEcg(data, &ecgVersion2Points, timestamp);
    }
}

void DataConverter::ecgProcessVersion3(const uint8_t* data, int size, uint64_t timestamp) {
    if (hasExactSize("ecgProcessVersion3", data, size, ecgPacketSize)) {
        upsampleEcg(data, &ecgVersion3Points, joinDeviceTime(data, timestamp));
    }
}

void DataConverter::ecgProcessVersion4(const uint8_t* data, int size, uint64_t timestamp) {
    if (hasExactSize("ecgProcessVersion4", data, size, ecgPacketSize)) {
        upsampleEcg(data, &ecgVersion4Points, joinDeviceTime(data, timestamp));
    }
}

void DataConverter::ecgProcessVersion5(const uint8_t* data, int size, uint64_t timestamp) {
    if (hasExactSize("ecgProcessVersion5", data, size, ecgPacketSize)) {
        upsampleEcg(data, &ecgVersion5Points, timestamp);
    }
}

// Layout 4 with the wear state, which reaches the host before the samples.
void DataConverter::ecgProcessVersion6(const uint8_t* data, int size, uint64_t timestamp) {
    if (hasExactSize("ecgProcessVersion6", data, size, ecgPacketSize)) {
        // An out-of-range state is only logged, and the samples are still delivered.
        parseWearState(data[ecgWearStateOffset]);
        upsampleEcg(data, &ecgVersion4Points, joinDeviceTime(data, timestamp));
    }
}

// ---- Respiration --------------------------------------------------------------------------------

void DataConverter::processRespirationPackage(const uint8_t* data, int size, uint64_t timestamp) {
    Decoders::decodeRespiration(layouts, *this, data, size, timestamp);
}

void DataConverter::respirationProcessVersion1(const uint8_t* data, int size, uint64_t timestamp) {
    if (!hasExactSize("respirationProcessVersion1", data, size, legacyRespirationPacketSize)) {
        return;
    }
    float inputs[maxRespirationOutputs];
    // respirationRepeat comes from the firmware (1 below 2.2.5), and the returned count is what
    // gets filtered and delivered.
    const int count = respirationVersion1Inputs(data, respirationRepeat, inputs);
    filterRespiration(inputs, count, timestamp, respirationVersion1SpacingMs);
}

void DataConverter::respirationProcessVersion2(const uint8_t* data, int size, uint64_t timestamp) {
    if (!hasExactSize("respirationProcessVersion2", data, size, respirationPacketSize)) {
        return;
    }
    float inputs[maxRespirationOutputs];
    // lastRespirationSample starts as NaN and is carried from packet to packet by the points
    // function.
    const int count = respirationVersion2Inputs(data, lastRespirationSample, inputs);
    filterRespiration(inputs, count, timestamp, upsampledRespirationSpacingMs);
}

// The signal chain may report a respiration rate on the way, and the host feed the next packet
// from inside the report: that one is filtered and delivered at once, with outputs of its own.
void DataConverter::filterRespiration(const float* inputs, int count, uint64_t timestamp,
                                      uint64_t spacing) {
    float outputs[maxRespirationOutputs];
    // May call didCalculateRespirationRate, which forwards a rate before these outputs reach the
    // host.
    signalProcessor.processRespirationBlock(inputs, outputs, static_cast<size_t>(count),
                                            timestamp);
    forwardSamples(callbacks.respirationCallback, context, outputs, count, timestamp, spacing);
}

// Layouts with the device's own rate: eight unfiltered points per sample, then the rate.
void DataConverter::interpolateRespiration(const uint8_t* data, RespirationPoints points,
                                           uint64_t timestamp) {
    float outputs[maxRespirationOutputs];
    // These points skip the signal chain; only the device's rate is reported.
    const int count = points(data, lastRespirationSample, outputs);
    forwardSamples(callbacks.respirationCallback, context, outputs, count, timestamp,
                   upsampledRespirationSpacingMs);
    // The gate decides by timestamp whether this packet's rate goes out, so not every packet
    // reports one.
    if (respirationRateGate.admits(timestamp)) {
        // The rate is read from the packet itself, not computed by the signal chain.
        forward(callbacks.respirationRateCallback, context, timestamp, respirationRateOf(data));
    }
}

void DataConverter::respirationProcessVersion3(const uint8_t* data, int size, uint64_t timestamp) {
    if (hasExactSize("respirationProcessVersion3", data, size, respirationPacketSize)) {
        interpolateRespiration(data, &respirationVersion3Points, timestamp);
    }
}

void DataConverter::respirationProcessVersion4(const uint8_t* data, int size, uint64_t timestamp) {
    if (hasExactSize("respirationProcessVersion4", data, size, respirationPacketSize)) {
        interpolateRespiration(data, &respirationVersion4Points, timestamp);
    }
}

// ---- Temperature and health thermometer -------------------------------------------------------

void DataConverter::processTemperaturePackage(const uint8_t* data, int size, uint64_t timestamp) {
    if (!hasExactSize("processTemperaturePackage", data, size, temperaturePacketSize)) {
        return;
    }
    // The estimator keeps windows of past readings: it sees only what the host receives.
    if (callbacks.temperatureCallback == nullptr) {
        return;
    }
    float value;
    if (temperatureFormat == 1) {
        // Format 1 (from 3.2.26) is hundredths of a degree: a raw 3650 gives 36.5.
        value = static_cast<float>(loadLe16(data)) / 100.0f;
    } else {
        // Format 0 counts 0.02 K steps converted to Celsius: a raw 15500 gives 310.0 − 273.15 =
        // 36.85.
        const float skin = static_cast<float>(loadLe16(data)) * 0.02f - 273.15f;
        const float ambient =
            static_cast<float>(loadLe16(data + ambientTemperatureOffset)) * 0.02f - 273.15f;
        // The estimate depends on earlier readings, which is why the null check above comes first.
        value = signalProcessor.estimateBodyTemperature(skin, ambient);
    }
    // Called directly, because the null case has already returned.
    callbacks.temperatureCallback(context, timestamp, value);
}

void DataConverter::processHealthThermometerPackage(const uint8_t* data, int size,
                                                    uint64_t timestamp) {
    // The temperature is a 24-bit little-endian mantissa with a signed exponent byte, as in the
    // Bluetooth Health Thermometer measurement; byte 0 is not read.
    if (!hasExactSize("processHealthThermometerPackage", data, size, 5)) {
        return;
    }
    const int32_t mantissa = readInt24Le(data + 1);
    const int exponent = static_cast<int8_t>(data[4]);
    // For example, mantissa 3650 with exponent byte 0xFE (−2) gives 3650 × 0.01 = 36.5.
    const float scale = static_cast<float>(std::pow(10.0, exponent));
    forward(callbacks.temperatureCallback, context, timestamp,
            static_cast<float>(mantissa) * scale);
}

// ---- Motion and orientation ------------------------------------------------------------------

void DataConverter::processMotionPackage(const uint8_t* data, int size, uint64_t timestamp) {
    // Firmware below 2.1.0 sends no usable motion packets, so they are dropped without a log line.
    if (motionMode == 0) {
        return;
    }
    // Copied before any call out, so a packet fed in from a callback cannot change the angles this
    // one uses.
    const Vector3 angles = lastAngles;
    if (motionMode == 1) {
        if (!hasExactSize("processMotionPackage", data, size, motionMode1PacketSize)) {
            return;
        }
        float q[quaternionComponentCount];
        // Mode 1 carries its own quaternion at the packet start, big-endian Q14.
        readQuaternionInt16BeQ14(data, q);
        float a[3];
        const uint8_t* fields = data + motionMode1AccelerationOffset;
        for (int i = 0; i < 3; ++i) {
            // The Q16 value is divided in double by accelerometerScale, which is 4096 from 2.2.0
            // and 1 otherwise.
            a[i] = static_cast<float>(readInt32BeQ16(fields + int32FieldSize * i) /
                                      accelerometerScale);
        }
        signalProcessor.processMotion(q[0], q[1], q[2], q[3], a[0], a[1], a[2], angles);
        forward(callbacks.quaternionCallback, context, timestamp, q[0], q[1], q[2], q[3]);
        forward(callbacks.accelerometerCallback, context, timestamp, a[0], a[1], a[2]);
        return;
    }
    if (!hasExactSize("processMotionPackage", data, size, motionPacketSize)) {
        return;
    }
    // Modes 2 and 3 scale by the fixed PacketLayout factors, not by accelerometerScale.
    const Vector3 acceleration = readInt16BeVector(data, accelerationScale);
    const Vector3 second = readInt16BeVector(data + motionVector2Offset, motionVectorScale);
    const Vector3 third = readInt16BeVector(data + motionVector3Offset, motionVectorScale);
    // These packets have no quaternion, so the last one from an orientation packet is used; it is
    // the identity until one arrives.
    signalProcessor.processMotion(lastQuaternion[0], lastQuaternion[1], lastQuaternion[2],
                                  lastQuaternion[3], acceleration.x, acceleration.y,
                                  acceleration.z, angles);
    forward(callbacks.accelerometerCallback, context, timestamp, acceleration.x, acceleration.y,
            acceleration.z);
    forward(callbacks.motionVector2Callback, context, timestamp, second.x, second.y, second.z);
    forward(callbacks.motionVector3Callback, context, timestamp, third.x, third.y, third.z);
}

// The classifier's debounce advances only while the host listens for body positions.
void DataConverter::reportBodyPosition(const Vector3& angles, uint64_t timestamp) {
    if (callbacks.bodyPositionCallback == nullptr) {
        return;
    }
    // The classifier's signed result is handed to the host reinterpreted as unsigned.
    const int32_t position = bodyPositionClassifier.classify(angles.x, angles.y, angles.z);
    callbacks.bodyPositionCallback(context, timestamp, static_cast<uint32_t>(position));
}

void DataConverter::processOrientationPackage(const uint8_t* data, int size, uint64_t timestamp) {
    if (motionMode == 0) {
        return;
    }
    if (motionMode == 1) {
        if (hasExactSize("processOrientationPackage", data, size, orientationMode1PacketSize)) {
            // Mode 1 angles are delivered as raw integers, with no scale.
            const Vector3 angles = readInt16BeVector(data, 1.0f);
            forward(callbacks.orientationCallback, context, timestamp, angles.x, angles.y,
                    angles.z);
            reportBodyPosition(angles, timestamp);
        }
        return;
    }
    if (!hasExactSize("processOrientationPackage", data, size, orientationPacketSize)) {
        return;
    }
    // Only mode 3 scales the angles; mode 2 keeps the raw integers, like mode 1.
    const Vector3 a = readInt16BeVector(data, motionMode == 3 ? angleScale : 1.0f);
    float q[quaternionComponentCount];
    readQuaternionInt16BeQ14(data + orientationQuaternionOffset, q);
    // The motion packets read these. Stored before the first call out: a packet fed from
    // inside a callback replaces them, while this one goes on with its own values.
    lastAngles = a;
    std::copy_n(q, quaternionComponentCount, lastQuaternion);
    forward(callbacks.orientationCallback, context, timestamp, a.x, a.y, a.z);
    // The host sees the orientation, then the body position, then the quaternion.
    reportBodyPosition(a, timestamp);
    forward(callbacks.quaternionCallback, context, timestamp, q[0], q[1], q[2], q[3]);
}

// ---- Battery, activity, steps ------------------------------------------------------------------

void DataConverter::processBatteryPackage(const uint8_t* data, int size) {
    // A null buffer counts as zero bytes, so it falls through to the log line.
    const int received = data == nullptr ? 0 : size;
    uint8_t level;
    if (received == 1) {
        level = data[0];
    } else if (received == 3) {
        // The 3-byte form holds tenths in its first two bytes, truncated: 955 gives 95. The third
        // byte is not read.
        level = static_cast<uint8_t>(loadLe16(data) / 10);
    } else {
        logLine(LogInfo, "DataConverter.processBatteryPackage: size = ", received);
        return;
    }
    forward(callbacks.batteryCallback, context, level);
}

void DataConverter::processActivityPackage(const uint8_t* data, int size, uint64_t timestamp) {
    if (hasExactSize("processActivityPackage", data, size, activityPacketSize)) {
        forward(callbacks.activityCallback, context, timestamp, activityFromCode(data[0]));
    }
}

void DataConverter::processStepsPackage(const uint8_t* data, int size, uint64_t timestamp) {
    if (hasExactSize("processStepsPackage", data, size, stepsPacketSize)) {
        // The little-endian 32-bit count is widened before it reaches the host.
        forward(callbacks.stepsCallback, context, timestamp, readInt32LeWidened(data));
    }
}

// ---- Heart rate ---------------------------------------------------------------------------------

// Sets the wear state from the flags byte; `report` says whether the packet's heart rate
// and RR values count.
void DataConverter::updateHeartRateWearState(uint8_t flags, bool& report) {
    const bool worn = (flags & 0x10) != 0;
    const bool contactFlag = (flags & 0x20) != 0;
    const bool lostFlag = (flags & 0x80) != 0;
    // Without contact or loss flags, the worn bit alone decides between state 0 and state 3.
    const uint32_t skinState = worn ? 0 : 3;
    report = false;
    switch (heartRateFormat) {
        // Format 0 (below 2.2.18) debounces the contact flag. From state 0, contact moves to 2.
        // Staying in 2, the counter's fourth contact packet moves to 3, so state 0 then gives 2,
        // 2, 2, 3 over four packets.
        case 0:
            if (contactFlag) {
                if (currentWearState == 0 || currentWearState == 2) {
                    ++heartRateWearCounter;
                    if (currentWearState == 0) {
                        setWearState(2);
                    } else if (heartRateWearCounter == 4) {
                        setWearState(3);
                    }
                    return;
                }
                // Contact in any other state applies at once and resets the debounce; only state 0
                // lets the values count.
                const uint32_t state = lostFlag ? 1 : skinState;
                heartRateWearCounter = 0;
                setWearState(state);
                report = state == 0;
            } else if (lostFlag) {
                heartRateWearCounter = 0;
                setWearState(1);
            } else {
                heartRateWearCounter = 0;
                setWearState(skinState);
                report = skinState == 0;
            }
            return;
        // Format 1 (2.2.18 up to 3.3.41) has no debounce: contact means state 4, and the values
        // count only when worn.
        case 1:
            if (contactFlag) {
                setWearState(4);
            } else if (lostFlag) {
                setWearState(1);
            } else {
                setWearState(skinState);
                report = skinState == 0;
            }
            return;
        // Format 2 leaves the wear state untouched and always lets the values count.
        default:
            report = true;
            return;
    }
}

void DataConverter::processHeartRatePackage(const uint8_t* data, int size, uint64_t timestamp) {
    if (!hasExactSize("processHeartRatePackage", data, size, heartRatePacketSize)) {
        return;
    }
    bool report = false;
    updateHeartRateWearState(data[0], report);
    // A zero heart-rate byte drops the RR values as well, not only the rate.
    if (!report || legacyFirmware || data[heartRateOffset] == 0) {
        return;
    }
    // Each RR interval is a little-endian 16-bit value, and all of them reach the host before the
    // heart rate.
    for (int i = 0; i < rrIntervalCount; ++i) {
        forward(callbacks.rrCallback, context, timestamp,
                static_cast<uint32_t>(loadLe16(data + rrIntervalOffset + 2 * i)));
    }
    forward(callbacks.heartRateCallback, context, timestamp,
            static_cast<uint32_t>(data[heartRateOffset]));
}

// ---- Sound volume and nasal cannula ----------------------------------------------------------

void DataConverter::processSoundVolumePackage(const uint8_t* data, int size, uint64_t timestamp) {
    // Ten bytes are five big-endian 16-bit volumes, delivered one by one with the packet's
    // timestamp.
    if (!hasExactSize("processSoundVolumePackage", data, size, 10)) {
        return;
    }
    for (int i = 0; i < 5; ++i) {
        forward(callbacks.soundVolumeCallback, context, timestamp, loadBe16(data + 2 * i));
    }
}

void DataConverter::processNasalCannulaPackage(const uint8_t* data, int size, uint64_t timestamp) {
    // Twenty bytes are five big-endian 32-bit pressures.
    if (!hasExactSize("processNasalCannulaPackage", data, size, 20)) {
        return;
    }
    // Contact changes of the packet reach the host before its pressure values; a packet fed
    // from inside such a report is decoded at once and leaves these values as they are.
    int32_t values[pressureValueCount];
    for (int i = 0; i < pressureValueCount; ++i) {
        // Read as signed for the detector; the later cast back to unsigned gives the host the
        // original bit pattern.
        values[i] = static_cast<int32_t>(loadBe32(data + 4 * i));
        pressureLeadOffDetector.update(values[i]);
    }
    for (const int32_t value : values) {
        forward(callbacks.pressureCallback, context, timestamp, static_cast<uint32_t>(value));
    }
}

}  // namespace Tenvik
