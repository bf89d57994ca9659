/*
 * Forwards the protocol-4 communicator's events to the owning UnifiedBLEManager: outgoing packets
 * to its send callback, readiness, reassembled packages, and error codes as text. A package with
 * pid 0 is system data; any other pid is process data. An error signals readiness first, even when
 * no error callback is set.
 */
#include "link/UnifiedBLEAdapter.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>

#include "common/Log.h"
#include "link/UnifiedBLEManager.h"

namespace Tenvik {

void UnifiedBLEAdapter::send(const std::vector<uint8_t>& packet) {
    manager->emitSend(packet.data(), static_cast<int>(packet.size()));
}

void UnifiedBLEAdapter::notifyReady() { manager->emitReady(); }

void UnifiedBLEAdapter::didReceivePackage(const std::vector<uint8_t>& payload, uint16_t pid,
                                          uint64_t options) {
    logLine(LogDebug, "didReceivePackage: size=", payload.size());
    manager->emitPackage(payload, pid, options, pid != 0 ? ProcessData : SystemData);
}

// The text is built on the stack: a faulty device can make every chunk an error.
void UnifiedBLEAdapter::didReceiveError(uint8_t code) {
    manager->emitReady();
    if (!manager->errorCallback) {
        return;
    }
    constexpr std::string_view prefix = "V4 Protocol Error Code: ";
    char text[prefix.size() + 3];  // three digits at most
    static_assert(sizeof text <= UnifiedBLEManager::LongestErrorText);
    char* const digits = std::copy(prefix.begin(), prefix.end(), text);
    // Cannot overflow: the largest code, 255, needs three digits, exactly the room left after the
    // prefix. The view is counted up to `end`, so no terminating null is written.
    const char* const end = std::to_chars(digits, text + sizeof text, unsigned{code}).ptr;
    manager->emitError({text, static_cast<std::size_t>(end - text)});
}

}  // namespace Tenvik
