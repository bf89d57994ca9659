/*
 * Routes the payloads of the device's synchronisation download to a decoder and forwards every
 * decoded sample to the host's "past" callbacks. process first drops the device's acknowledgement
 * text. In the status-based mode, parseData reads the options to send a state report, a progress
 * report or a serialized session. Otherwise the payload goes to the receiver as a fixed-size
 * legacy packet, and the receiver calls didReceiveRecord for each complete record. Both paths read
 * their callbacks at the moment of each call: state and progress come from the receiver, samples
 * from the decoders' table, all with the context from setContext. configure must run before the
 * first payload, because it sets the packet sizes, layouts, mode and session signal count.
 */
#include "sync/Sync.h"

#include <array>
#include <cstring>
#include <optional>

#include "common/Forward.h"
#include "common/Log.h"
#include "common/TimeUtils.h"
#include "session/Session.h"
#include "sync/SyncStatus.h"

namespace Tenvik {

namespace {

// sizeof counts the terminating zero, so the length kept is 9 - 1 = 8.
constexpr char receivedText[] = "RECEIVED";
constexpr uint16_t receivedLength = sizeof receivedText - 1;

// Record types as the legacy receiver numbers them. Types 5 and 7 fall to didReceiveRecord's
// default branch and are dropped.
enum RecordType : int {
    EcgRecord = 0,
    RespirationRecord = 1,
    TemperatureRecord = 2,
    HeartRateRecord = 3,
    ActivityRecord = 4,
    StepsRecord = 6,
};

}  // namespace

// Both the receiver and the session processor get this object as the delegate they report records
// and samples to.
Sync::Sync() : receiver(this), sessionProcessor(this, 1) {}

void Sync::configure(uint8_t headerSize, uint32_t packetSize, uint32_t dataVersion,
                     const FirmwareVersion& firmware, uint32_t syncMode,
                     uint32_t sessionFormatKind) {
    receiver.setHeaderSize(headerSize);
    receiver.setPacketSize(packetSize);
    receiver.setDataVersion(static_cast<int>(dataVersion));
    decoders.setDataVersion(static_cast<int>(dataVersion));
    decoders.setFirmwareVersion(firmware);
    // Session format to signals per session: 0 gives 15 and 1 gives 16. Any other value, such as 2
    // or 9, gives 18.
    signalCount = sessionFormatKind == 0 ? 15 : sessionFormatKind == 1 ? 16 : 18;
    // Stored without a check; process treats every value other than SyncModeStatusBased as the
    // legacy mode.
    mode = syncMode;
}

void Sync::setContext(void* hostContext) {
    context = hostContext;
    // Every part that calls the host gets the same context, so all callbacks of one download see
    // one context.
    receiver.setContext(hostContext);
    decoders.setContext(hostContext);
    sessionProcessor.setContext(hostContext);
}

// ---- Traffic ------------------------------------------------------------------------------------

// The device's acknowledgement: these eight characters, then a zero byte or nothing.
bool Sync::isReceivedAcknowledgement(const uint8_t* data, uint16_t size) {
    // Null, or fewer than eight bytes, cannot hold the text. Eight bytes, or eight followed by a
    // zero, match. The text followed by any other byte is treated as data.
    if (data == nullptr || size < receivedLength) {
        return false;
    }
    return std::memcmp(data, receivedText, receivedLength) == 0 &&
           (size == receivedLength || data[receivedLength] == 0);
}

void Sync::process(const uint8_t* data, uint16_t size, uint64_t options) {
    // Acknowledgements are dropped before either mode sees them, so they never reach the receiver
    // or parseData.
    if (isReceivedAcknowledgement(data, size)) {
        return;
    }
    if (mode == SyncModeStatusBased) {
        parseData(data, size, options);
        return;
    }
    processLegacyPacket(data, size);
}

// A payload shorter than a packet is read as a packet whose missing bytes are zero, like a
// record cut short by the end of its group.
void Sync::processLegacyPacket(const uint8_t* data, uint16_t size) {
    const auto packetBytes = static_cast<uint16_t>(receiver.packetBytes());
    // A payload of at least one packet is handed to the receiver in place, without copying.
    if (size >= packetBytes && data != nullptr) {
        receiver.process(data);
        return;
    }
    // A shorter, empty or null payload is copied into a zeroed stack buffer of the largest packet
    // size. An empty or null payload therefore still reaches the receiver, as an all-zero packet.
    std::array<uint8_t, SyncReceiver::maxPacketSize> packet{};
    if (size > 0 && data != nullptr) {
        std::memcpy(packet.data(), data, size);
    }
    receiver.process(packet.data());
}

void Sync::onKilled() {}

void Sync::parseData(const uint8_t* data, uint16_t size, uint64_t options) {
    // For example, options 0x0000000200000005 give status 2 and count 5.
    const auto status = static_cast<uint32_t>(options >> 32);
    const auto count = static_cast<uint32_t>(options);
    // A status that maps to a sync state is reported as that state and nothing more. Only the
    // remaining statuses reach the switch.
    if (const std::optional<int> state = syncStateForStatus(status)) {
        reportState(*state);
        return;
    }
    switch (status) {
        case SyncStatusData: {
            // Timed on the elapsed-time clock: a wall clock set back during a download would
            // leave every later message older than the window and freeze the rate.
            rateMeter.update(size, elapsedMs());
            // Progress goes out before the session is decoded, so the host sees the count before
            // this payload's samples reach the past callbacks.
            reportProgress(count);
            // The signal count from configure decides how the session bytes are read. The cast to
            // 8 bits keeps each of 15, 16 and 18 unchanged.
            const Session session(data, size, static_cast<uint8_t>(signalCount));
            sessionProcessor.sessionProcess(session, "sync");
            return;
        }
        case SyncStatusProgress: reportProgress(count); return;
        // An unknown status is logged and otherwise ignored, with no state or progress report.
        default: logLine(LogInfo, "Sync.parseData unrecognized status: ", status); return;
    }
}

// The state and progress callbacks live in the receiver, so both modes report through the same
// ones.
void Sync::reportState(int state) { forward(receiver.getSyncStateCallback(), context, state); }

void Sync::reportProgress(uint32_t count) {
    // Each progress report pairs the count with the meter's current payload rate.
    forward(receiver.getSyncProgressCallback(), context, count, rateMeter.getFrequency());
}

void Sync::didReceiveRecord(const uint8_t* record, uint8_t length, int recordType,
                            uint64_t timestamp) {
    // Each legacy record goes to the decoder of its type. That decoder checks the length and picks
    // the layout of the configured data and firmware versions.
    switch (recordType) {
        case EcgRecord: decoders.processECGPackage(record, length, timestamp); break;
        case RespirationRecord:
            decoders.processRespirationPackage(record, length, timestamp);
            break;
        case TemperatureRecord:
            decoders.processTemperaturePackage(record, length, timestamp);
            break;
        case HeartRateRecord: decoders.processHeartRatePackage(record, length, timestamp); break;
        case ActivityRecord: decoders.processActivityPackage(record, length, timestamp); break;
        case StepsRecord: decoders.processStepsPackage(record, length, timestamp); break;
        default: break;  // types 5 and 7 have no decoder
    }
}

// ---- Registration ------------------------------------------------------------------------------

void Sync::setSyncStateCallback(TenvikSDK_IntCallback callback) {
    // Both transfer callbacks are stored in the receiver, which the SDK object's own legacy path
    // also reads.
    receiver.setSyncStateCallback(callback);
}
void Sync::setSyncProgressCallback(TenvikSDK_ProgressCallback callback) {
    receiver.setSyncProgressCallback(callback);
}
void Sync::setPastEcgCallback(TenvikSDK_TimedFloatCallback callback) {
    // Sample callbacks go into the decoders' table. The legacy record decoders and the session
    // forwarding below both read that table, so one setter serves both modes.
    decoders.callbacks().pastEcgCallback = callback;
}
void Sync::setPastRespirationCallback(TenvikSDK_TimedFloatCallback callback) {
    decoders.callbacks().pastRespirationCallback = callback;
}
void Sync::setPastTemperatureCallback(TenvikSDK_TimedFloatCallback callback) {
    decoders.callbacks().pastTemperatureCallback = callback;
}
void Sync::setPastHeartRateCallback(TenvikSDK_TimedUInt32Callback callback) {
    decoders.callbacks().pastHeartRateCallback = callback;
}
void Sync::setPastActivityCallback(TenvikSDK_TimedUInt32Callback callback) {
    decoders.callbacks().pastActivityCallback = callback;
}
void Sync::setPastRespirationRateCallback(TenvikSDK_TimedUInt32Callback callback) {
    decoders.callbacks().pastRespirationRateCallback = callback;
}
void Sync::setPastStepsCallback(TenvikSDK_TimedUInt64Callback callback) {
    decoders.callbacks().pastStepsCallback = callback;
}
void Sync::setPastRrCallback(TenvikSDK_TimedUInt32Callback callback) {
    decoders.callbacks().pastRrCallback = callback;
}
void Sync::setPastUserEventCallback(TenvikSDK_TimeCallback callback) {
    decoders.callbacks().pastUserEventCallback = callback;
}
void Sync::setPastSoundVolumeCallback(TenvikSDK_TimedUInt16Callback callback) {
    decoders.callbacks().pastSoundVolumeCallback = callback;
}
void Sync::setPastPressureCallback(TenvikSDK_TimedUInt32Callback callback) {
    decoders.callbacks().pastPressureCallback = callback;
}
void Sync::setPastAccelerometerCallback(TenvikSDK_TimedVector3Callback callback) {
    decoders.callbacks().pastAccelerometerCallback = callback;
}
void Sync::setPastMotionVector2Callback(TenvikSDK_TimedVector3Callback callback) {
    decoders.callbacks().pastMotionVector2Callback = callback;
}
void Sync::setPastQuaternionCallback(TenvikSDK_TimedQuaternionCallback callback) {
    decoders.callbacks().pastQuaternionCallback = callback;
}
void Sync::setPastOrientationCallback(TenvikSDK_TimedVector3Callback callback) {
    decoders.callbacks().pastOrientationCallback = callback;
}
void Sync::setPastMotionVector3Callback(TenvikSDK_TimedVector3Callback callback) {
    decoders.callbacks().pastMotionVector3Callback = callback;
}
void Sync::setPastBodyPositionCallback(TenvikSDK_TimedUInt32Callback callback) {
    decoders.callbacks().pastBodyPositionCallback = callback;
}
void Sync::setPastSignal15Callback(TenvikSDK_TimedUInt8Callback callback) {
    decoders.callbacks().pastSignal15Callback = callback;
}
void Sync::setPastEdaCallback(TenvikSDK_TimedFloatCallback callback) {
    decoders.callbacks().pastEdaCallback = callback;
}
void Sync::setPastGpsCallback(TenvikSDK_TimedGpsCallback callback) {
    decoders.callbacks().pastGpsCallback = callback;
}

// ---- Session samples to the past callbacks -----------------------------------------------------

void Sync::didReceiveEcg(float sample, uint64_t timestamp) {
    // Session samples are forwarded one by one, timestamp first, with no filtering or estimation.
    // The legacy decoders, by contrast, filter respiration and estimate temperature before calling
    // the host.
    forward(decoders.callbacks().pastEcgCallback, context, timestamp, sample);
}
void Sync::didReceiveRespiration(float sample, uint64_t timestamp) {
    forward(decoders.callbacks().pastRespirationCallback, context, timestamp, sample);
}
void Sync::didReceiveSteps(uint64_t steps, uint64_t timestamp) {
    forward(decoders.callbacks().pastStepsCallback, context, timestamp, steps);
}
void Sync::didReceiveTemperature(float temperature, uint64_t timestamp) {
    forward(decoders.callbacks().pastTemperatureCallback, context, timestamp, temperature);
}
void Sync::didReceiveAccelerometer(float x, float y, float z, uint64_t timestamp) {
    forward(decoders.callbacks().pastAccelerometerCallback, context, timestamp, x, y, z);
}
void Sync::didReceiveMotionVector2(float x, float y, float z, uint64_t timestamp) {
    forward(decoders.callbacks().pastMotionVector2Callback, context, timestamp, x, y, z);
}
void Sync::didReceiveMotionVector3(float x, float y, float z, uint64_t timestamp) {
    forward(decoders.callbacks().pastMotionVector3Callback, context, timestamp, x, y, z);
}
void Sync::didReceiveQuaternion(float q0, float q1, float q2, float q3, uint64_t timestamp) {
    forward(decoders.callbacks().pastQuaternionCallback, context, timestamp, q0, q1, q2, q3);
}
void Sync::didReceiveOrientation(float angle0, float angle1, float angle2, uint64_t timestamp) {
    forward(decoders.callbacks().pastOrientationCallback, context, timestamp, angle0, angle1,
            angle2);
}
void Sync::didReceiveHeartRate(uint32_t beatsPerMinute, uint64_t timestamp) {
    forward(decoders.callbacks().pastHeartRateCallback, context, timestamp, beatsPerMinute);
}
void Sync::didReceiveRr(uint32_t interval, uint64_t timestamp) {
    forward(decoders.callbacks().pastRrCallback, context, timestamp, interval);
}
void Sync::didReceiveRespirationRate(uint32_t rate, uint64_t timestamp) {
    forward(decoders.callbacks().pastRespirationRateCallback, context, timestamp, rate);
}
void Sync::didReceiveSoundVolume(uint16_t value, uint64_t timestamp) {
    forward(decoders.callbacks().pastSoundVolumeCallback, context, timestamp, value);
}
void Sync::didReceiveActivity(uint32_t activity, uint64_t timestamp) {
    forward(decoders.callbacks().pastActivityCallback, context, timestamp, activity);
}
void Sync::didReceivePressure(uint32_t value, uint64_t timestamp) {
    forward(decoders.callbacks().pastPressureCallback, context, timestamp, value);
}
// A user event carries only its time, which is forwarded as the single value.
void Sync::didReceiveUserEvent(uint64_t eventTime) {
    forward(decoders.callbacks().pastUserEventCallback, context, eventTime);
}
void Sync::didReceiveBodyPosition(uint32_t bodyPosition, uint64_t timestamp) {
    forward(decoders.callbacks().pastBodyPositionCallback, context, timestamp, bodyPosition);
}
// Wear state and pressure contact from a downloaded session are dropped.
void Sync::didReceiveWearState(uint32_t /*state*/) {}
void Sync::didReceivePressureLeadOff(int /*state*/) {}
void Sync::didReceiveSignal15(uint8_t value, uint64_t timestamp) {
    forward(decoders.callbacks().pastSignal15Callback, context, timestamp, value);
}
void Sync::didReceiveEda(float value, uint64_t timestamp) {
    forward(decoders.callbacks().pastEdaCallback, context, timestamp, value);
}
void Sync::didReceiveGps(float v0, float v1, float v2, float v3, float v4, float v5,
                         uint64_t timestamp) {
    // The six GPS values are passed on in the order received, after the timestamp.
    forward(decoders.callbacks().pastGpsCallback, context, timestamp, v0, v1, v2, v3, v4, v5);
}

}  // namespace Tenvik
