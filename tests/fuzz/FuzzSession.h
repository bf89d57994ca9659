#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "session/Session.h"

// The input of the session targets: byte 0 the signal count a carrier would give, the rest the
// serialized session, of which a carrier passes at most 65535 bytes on.
namespace FuzzSession {

// The session a carrier would build from the input, read with `log` as the log callback, so
// that the target hears of every problem the reader meets; none from an empty input, which has
// no signal count. The payload is read from an allocation of exactly its size, so that a read
// past it shows under the sanitizers.
inline std::optional<Tenvik::Session> sessionOf(const uint8_t* data, size_t size,
                                                Tenvik::LogCallback log) {
    Tenvik::setLogCallback(log, nullptr);
    if (size < 1) {
        return std::nullopt;
    }
    const size_t length = std::min<size_t>(size - 1, 65535);
    std::vector<uint8_t> payload(data + 1, data + 1 + length);
    payload.shrink_to_fit();
    return std::optional<Tenvik::Session>(std::in_place, length > 0 ? payload.data() : nullptr,
                                          static_cast<uint16_t>(length), data[0]);
}

}  // namespace FuzzSession
