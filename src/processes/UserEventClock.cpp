/*
 * Timestamps a user event: in mode 1, with a message of at least five bytes, the device time after
 * the status byte is joined with the current time; otherwise the current time is used.
 */
#include "processes/UserEventClock.h"

#include "common/FieldReaders.h"
#include "common/TimeUtils.h"

namespace Tenvik {

namespace {
// The status byte and the 32-bit device time.
constexpr uint16_t DeviceTimeMessageSize = 5;
}  // namespace

uint64_t UserEventClock::userEventTimestamp(const uint8_t* message, uint16_t size) const {
    return userEventTimestamp(message, size, nowMs());
}

uint64_t UserEventClock::userEventTimestamp(const uint8_t* message, uint16_t size,
                                            uint64_t now) const {
    // The two-argument form passes nowMs() as now; the three-argument form lets the caller fix it.
    if (mode != 1 || message == nullptr || size < DeviceTimeMessageSize) {
        return now;
    }
    return joinDeviceTime(message + 1, now);
}

}  // namespace Tenvik
