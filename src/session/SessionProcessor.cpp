/*
 * Turns one stored session into calls on the delegate, in a fixed order of signals. sessionProcess
 * checks the two session times and reports the wear state, then deliverSignals hands each signal's
 * byte block to its parser. Each parser goes through forEachTimedRecord or forEachRecord, which
 * drop a block of the wrong size and decode one record at a time. parseAccel and parseOrientation
 * also fill the call's Pass with motion records, and analyzeMotion reads them only after every
 * block is done. lastActivity and the two detectors are members, so their state carries from one
 * session to the next.
 */
#include "session/SessionProcessor.h"

#include <algorithm>

#include "common/ByteConverters.h"
#include "common/ByteOrder.h"
#include "common/FieldReaders.h"
#include "common/Log.h"
#include "common/TimeUtils.h"
#include "decoding/PacketLayout.h"
#include "session/RecordClock.h"
#include "session/Session.h"

namespace Tenvik {
namespace {

// Motion records are sampled at 56 Hz by the device while it records.
constexpr float kMotionSampleRate = 56.0f;
// 24 h × 60 min × 60 s × 1000 ms; setFirmwareVersion stores it as the day offset for older
// firmware.
constexpr int64_t kOneDayMs = 86400000;

// Record sizes in bytes, used as the stride through each block; a parser's reads stay within these
// bytes.
constexpr int kEcgRecord = 3;
constexpr int kRespirationRecord = 3;
constexpr int kTemperatureRecord = 2;
constexpr int kRrRecord = 2;
constexpr int kSoundVolumeRecord = 2;
constexpr int kPressureRecord = 4;
constexpr int kStepsRecord = 4;
constexpr int kRespirationRateRecord = 2;
constexpr int kUserEventRecord = 8;
// 8 bytes of time followed by one 4-byte float.
constexpr int kEdaRecord = 12;
// 8 bytes of time followed by six 4-byte floats at offsets 8 to 28: 8 + 6 × 4 = 32.
constexpr int kGpsRecord = 32;
// One byte per record, for heart rate, activity, body position and signal 15.
constexpr int kByteRecord = 1;

// A block that is not a whole number of records is dropped whole, with a line naming the
// parser and the size.
bool holdsWholeRecords(int size, int recordSize, const char* sizeText) {
    // For example, a 10-byte ECG block gives 10 % 3 = 1 and is dropped. An empty block passes and
    // yields no records, and recordSize must not be zero.
    if (size % recordSize == 0) {
        return true;
    }
    logLine(LogInfo, sizeText, size);
    return false;
}

// Calls deliver(record, time) for each record of a block, its time spread over the session.
template <typename Deliver>
void forEachTimedRecord(uint64_t start, uint64_t end, const uint8_t* data, int size, int recordSize,
                        const char* sizeText, Deliver deliver) {
    if (!holdsWholeRecords(size, recordSize, sizeText)) {
        return;
    }
    // The size already divides evenly, so this is exact: 9 bytes of ECG give 3 records.
    const auto records = static_cast<uint32_t>(size / recordSize);
    // Each block gets its own clock over the same start and end, so blocks with different record
    // counts still cover the same span.
    const RecordClock clock(start, end, records);
    for (uint32_t i = 0; i < records; ++i) {
        // The offset is computed in size_t; for example, ECG record 2 starts at byte 6.
        deliver(data + static_cast<size_t>(i) * static_cast<size_t>(recordSize), clock.timeOf(i));
    }
}

// Calls deliver(record) for each record of a block whose records carry their own times.
template <typename Deliver>
void forEachRecord(const uint8_t* data, int size, int recordSize, const char* sizeText,
                   Deliver deliver) {
    if (!holdsWholeRecords(size, recordSize, sizeText)) {
        return;
    }
    // The size is a multiple of recordSize, so the last record ends exactly at size.
    for (int at = 0; at < size; at += recordSize) {
        deliver(data + at);
    }
}

}  // namespace

// The pressure detector gets this processor as its IPressureLeadOff, so its contact changes come
// back through didChangePressureLeadOff.
SessionProcessor::SessionProcessor(ISessionProcessor* sessionDelegate, int skipMotion)
    : delegate(sessionDelegate), skipMotionAnalysis(skipMotion), pressureLeadOffDetector(this) {}

void SessionProcessor::setContext(void* hostContext) {
    context = hostContext;
    motion.setContext(hostContext);
}

void SessionProcessor::setMotionEventCallback(TenvikSDK_IntCallback callback) {
    motion.setEventCallback(callback);
}

void SessionProcessor::setFirmwareVersion(const FirmwareVersion& firmware) {
    // compare must be strictly positive, so firmware exactly 3.7.75 still gets the offset of
    // 86400000 ms.
    const bool newer = firmware.compare(FirmwareVersion::fromText("3.7.75")) > 0;
    dayOffset = newer ? 0 : kOneDayMs;
}

void SessionProcessor::didChangePressureLeadOff(int32_t state) {
    delegate->didReceivePressureLeadOff(state);
}

// A session reaches a processor only through the link, which holds back a chunk fed from inside
// a callback until the chunk in progress is done: no session is replayed inside another on the
// same processor, so its detectors are never fed from inside their own reports (the motion
// detector moves its posture and plank state on after an event). What a host feeds to the live
// characteristics meanwhile goes to the live decoders, whose detectors are their own.
void SessionProcessor::sessionProcess(const Session& session, const char* /*source*/) {
    // The members are set before the check, so the getters show a rejected session's times too.
    timestampStart = session.getTimestampStart();
    timestampEnd = session.getTimestampEnd();
    // The session is rejected if either time is zero. This happens before the wear state, so the
    // delegate hears nothing about it.
    if (timestampStart == 0 || timestampEnd == 0) {
        logLine(LogWarning,
                "SessionProcessor.sessionProcess: skipping session with invalid timestamps");
        return;
    }
    // The guard skips formatting both timestamps when logging is off.
    if (logEnabled()) {
        char start[kTimestampTextSize];
        char end[kTimestampTextSize];
        logLine(LogInfo, "SessionProcessor.sessionProcess ",
                formatTimestamp(timestampStart, true, start), " endDate=",
                formatTimestamp(timestampEnd, true, end));
    }
    Pass pass;
    pass.start = timestampStart;
    pass.end = timestampEnd;
    // The wear state goes out before any sample of the session.
    delegate->didReceiveWearState(session.getWearState());
    deliverSignals(session, pass);
    // A nonzero skip flag stops only the analysis; motion and orientation samples were already
    // delivered above.
    if (skipMotionAnalysis == 0) {
        analyzeMotion(pass.motion);
    }
}

// block returns a reference, so data and size read the session's own buffer without copying it.
void SessionProcessor::deliverSignals(const Session& session, Pass& pass) {
    const auto block = [&session](SessionSignal signal) -> const ByteBuffer& {
        return session.signal(signal);
    };
    const auto data = [&](SessionSignal signal) { return block(signal).data(); };
    const auto size = [&](SessionSignal signal) {
        return static_cast<int>(block(signal).length());
    };
    using enum SessionSignal;
    // The delegate receives each signal's records as one run, in this call order, not interleaved
    // by time.
    parseEcg(pass, data(ecg), size(ecg));
    parseRespiration(pass, data(respiration), size(respiration));
    parseTemperature(pass, data(temperature), size(temperature));
    parseHeartRate(pass, data(heartRate), size(heartRate));
    parseRr(pass, data(rr), size(rr));
    parseSoundVolume(pass, data(soundVolume), size(soundVolume));
    parsePressure(pass, data(pressure), size(pressure));
    // Motion comes before orientation; both fill pass.motion, which analyzeMotion reads
    // afterwards.
    parseAccel(pass, data(motion), size(motion));
    parseOrientation(pass, data(orientation), size(orientation));
    parseActivity(pass, data(activity), size(activity));
    parseSteps(pass, data(steps), size(steps));
    parseRespirationRate(pass, data(respirationRate), size(respirationRate));
    parseUserEvent(data(userEvents), size(userEvents));
    parseBodyPosition(pass, data(bodyPosition), size(bodyPosition));
    parseSignal15(pass, data(signal15), size(signal15));
    parseEda(data(eda), size(eda));
    parseGps(data(gps), size(gps));
}

void SessionProcessor::parseEcg(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(pass.start, pass.end, data, size, kEcgRecord,
                       "SessionProcessor.parseEcg size: ", [this](const uint8_t* r, uint64_t t) {
                           delegate->didReceiveEcg(readInt24LeQ24(r), t);
                       });
}

void SessionProcessor::parseRespiration(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(
        pass.start, pass.end, data, size, kRespirationRecord,
        "SessionProcessor.parseRespiration size: ", [this](const uint8_t* r, uint64_t t) {
            delegate->didReceiveRespiration(readInt24LeQ10(r), t);
        });
}

void SessionProcessor::parseTemperature(const Pass& pass, const uint8_t* data, int size) {
    // Hundredths of a degree.
    forEachTimedRecord(
        pass.start, pass.end, data, size, kTemperatureRecord,
        "SessionProcessor.parseTemperature size: ", [this](const uint8_t* r, uint64_t t) {
            // For example, a raw value of 3650 gives 36.5.
            delegate->didReceiveTemperature(static_cast<float>(loadLe16(r)) / 100.0f, t);
        });
}

void SessionProcessor::parseHeartRate(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(
        pass.start, pass.end, data, size, kByteRecord, "",
        [this](const uint8_t* r, uint64_t t) { delegate->didReceiveHeartRate(*r, t); });
}

void SessionProcessor::parseRr(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(pass.start, pass.end, data, size, kRrRecord,
                       "SessionProcessor.parseRr size: ", [this](const uint8_t* r, uint64_t t) {
                           delegate->didReceiveRr(loadLe16(r), t);
                       });
}

void SessionProcessor::parseSoundVolume(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(
        pass.start, pass.end, data, size, kSoundVolumeRecord,
        "SessionProcessor.parseSoundVolume size: ", [this](const uint8_t* r, uint64_t t) {
            // Unlike temperature, RR and respiration rate, this field is read big-endian.
            delegate->didReceiveSoundVolume(loadBe16(r), t);
        });
}

// The contact detector sees each record before the host does, so a change of contact arrives
// ahead of the pressure value that caused it.
void SessionProcessor::parsePressure(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(
        pass.start, pass.end, data, size, kPressureRecord,
        "SessionProcessor.parsePressure size: ", [this](const uint8_t* r, uint64_t t) {
            const uint32_t value = loadBe32(r);
            // The detector gets the raw value reinterpreted as signed, while the delegate gets it
            // unsigned.
            pressureLeadOffDetector.update(static_cast<int32_t>(value));
            delegate->didReceivePressure(value, t);
        });
}

// A motion record is the live motion packet of modes 2 and 3.
void SessionProcessor::parseAccel(Pass& pass, const uint8_t* data, int size) {
    using namespace PacketLayout;
    MotionRecords& records = pass.motion;
    forEachTimedRecord(
        pass.start, pass.end, data, size, motionPacketSize,
        "SessionProcessor.parseAccel size: ", [this, &records](const uint8_t* r, uint64_t t) {
            const Vector3 acceleration = readInt16BeVector(r, accelerationScale);
            // Records past capacity are still delivered below but not kept, so the analysis sees
            // at most the first kMotionCapacity.
            if (records.accelerationCount < kMotionCapacity) {
                records.accelerations[static_cast<size_t>(records.accelerationCount++)] =
                    acceleration;
            }
            // The second and third vectors use their own scale and go only to the delegate; they
            // are not kept for the analysis.
            const Vector3 second = readInt16BeVector(r + motionVector2Offset, motionVectorScale);
            const Vector3 third = readInt16BeVector(r + motionVector3Offset, motionVectorScale);
            delegate->didReceiveAccelerometer(acceleration.x, acceleration.y, acceleration.z, t);
            delegate->didReceiveMotionVector2(second.x, second.y, second.z, t);
            delegate->didReceiveMotionVector3(third.x, third.y, third.z, t);
        });
}

// An orientation record is the live orientation packet of mode 3. Records carry the quaternion
// scalar first; the detector's quaternion keeps it last.
void SessionProcessor::parseOrientation(Pass& pass, const uint8_t* data, int size) {
    using namespace PacketLayout;
    MotionRecords& records = pass.motion;
    forEachTimedRecord(
        pass.start, pass.end, data, size, orientationPacketSize,
        "SessionProcessor.parseOrientation size: ", [this, &records](const uint8_t* r, uint64_t t) {
            const Vector3 angles = readInt16BeVector(r, angleScale);
            float q[quaternionComponentCount];
            readQuaternionInt16BeQ14(r + orientationQuaternionOffset, q);
            // One counter indexes both orientations and quaternions, so the two arrays stay
            // aligned with each other.
            if (records.orientationCount < kMotionCapacity) {
                const auto at = static_cast<size_t>(records.orientationCount++);
                records.orientations[at] = angles;
                // The stored quaternion moves the scalar last, while the delegate call below keeps
                // the record's scalar-first order.
                records.quaternions[at] = Quaternion(q[1], q[2], q[3], q[0]);
            }
            delegate->didReceiveOrientation(angles.x, angles.y, angles.z, t);
            delegate->didReceiveQuaternion(q[0], q[1], q[2], q[3], t);
        });
}

void SessionProcessor::parseActivity(const Pass& pass, const uint8_t* data, int size) {
    // An empty block returns here, before any clock is built for zero records.
    if (size > 0) {
        reportActivity(pass, data, size);
    }
}

// Only a change of activity is reported; the last one carries over to the next session.
void SessionProcessor::reportActivity(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(pass.start, pass.end, data, size, kByteRecord, "",
                       [this](const uint8_t* r, uint64_t t) {
                           const uint32_t value = activityFromCode(*r);
                           // lastActivity lives in the processor, not the Pass. Mapped codes 5, 5,
                           // 7 report 5 at the first time and 7 at the third, and the next session
                           // reports only if it differs from 7.
                           if (value != lastActivity) {
                               lastActivity = value;
                               delegate->didReceiveActivity(value, t);
                           }
                       });
}

void SessionProcessor::parseSteps(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(pass.start, pass.end, data, size, kStepsRecord,
                       "SessionProcessor.parseSteps size: ", [this](const uint8_t* r, uint64_t t) {
                           delegate->didReceiveSteps(readInt32LeWidened(r), t);
                       });
}

void SessionProcessor::parseRespirationRate(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(
        pass.start, pass.end, data, size, kRespirationRateRecord,
        "SessionProcessor.parseRespirationRate size: ", [this](const uint8_t* r, uint64_t t) {
            delegate->didReceiveRespirationRate(loadLe16(r), t);
        });
}

void SessionProcessor::parseUserEvent(const uint8_t* data, int size) {
    forEachRecord(data, size, kUserEventRecord, "SessionProcessor.parseUserEvent size: ",
                  [this](const uint8_t* r) { delegate->didReceiveUserEvent(loadLe64(r)); });
}

void SessionProcessor::parseBodyPosition(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(
        pass.start, pass.end, data, size, kByteRecord, "", [this](const uint8_t* r, uint64_t t) {
            delegate->didReceiveBodyPosition(static_cast<uint32_t>(toBodyPosition(*r)), t);
        });
}

void SessionProcessor::parseSignal15(const Pass& pass, const uint8_t* data, int size) {
    forEachTimedRecord(
        pass.start, pass.end, data, size, kByteRecord, "",
        [this](const uint8_t* r, uint64_t t) { delegate->didReceiveSignal15(*r, t); });
}

void SessionProcessor::parseEda(const uint8_t* data, int size) {
    forEachRecord(data, size, kEdaRecord,
                  "SessionProcessor.parseEda size: ", [this](const uint8_t* r) {
                      // Bytes 0–7 hold the big-endian time, passed last; bytes 8–11 hold the float
                      // value.
                      delegate->didReceiveEda(readFloat32Be(r + 8), loadBe64(r));
                  });
}

void SessionProcessor::parseGps(const uint8_t* data, int size) {
    forEachRecord(
        data, size, kGpsRecord, "SessionProcessor.parseGps size: ", [this](const uint8_t* r) {
            // The six floats come in record order from bytes 8 to 31, and the time from bytes 0–7
            // comes last.
            delegate->didReceiveGps(readFloat32Be(r + 8), readFloat32Be(r + 12),
                                    readFloat32Be(r + 16), readFloat32Be(r + 20),
                                    readFloat32Be(r + 24), readFloat32Be(r + 28), loadBe64(r));
        });
}

// Pairs the i-th motion record with the i-th orientation record, as far as both go.
void SessionProcessor::analyzeMotion(const MotionRecords& records) {
    // For example, 50 motion records and 40 orientation records give 40 pairs; the other 10 motion
    // records are not analysed.
    const int pairs = std::min(records.orientationCount, records.accelerationCount);
    for (int i = 0; i < pairs; ++i) {
        const auto at = static_cast<size_t>(i);
        // Pair i uses quaternion i to take gravity out of acceleration i, so both must come from
        // the same instant in the session.
        const Vector3 linear = removeGravity(records.quaternions[at], records.accelerations[at]);
        // The detector is always told 56 Hz, whatever spacing the clock gave these records.
        motion.process(records.quaternions[at], linear, records.orientations[at],
                       kMotionSampleRate);
    }
}

}  // namespace Tenvik
