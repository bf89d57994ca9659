#pragma once

#include <cstdint>

#include "common/FieldReaders.h"
#include "decoding/PacketLayout.h"

namespace Tenvik {

// The ECG layouts that double the rate (2 to 6), as the live and the synchronised decoders
// both read them: each sample yields the midpoint with the sample before it, then itself. Each
// writes to `out`, which holds PacketLayout::maxEcgOutputs values, and returns how many it
// wrote. `last` carries over from packet to packet and is 0 before the first sample ever, so
// the first output is half the first sample. The samples take the newer scale: the legacy
// front end's firmware sends layout 1 only.
using EcgPoints = int (*)(const uint8_t* packet, float& last, float* out);

namespace EcgPointsDetail {

inline int upsample(const uint8_t* samples, int sampleCount, int sampleSize,
                    float (*read)(const uint8_t*), float& last, float* out) {
    for (int i = 0; i < sampleCount; ++i) {
        const float sample = read(samples + sampleSize * i);
        out[2 * i] = (sample - last) * 0.5f + last;
        out[2 * i + 1] = sample;
        last = sample;
    }
    return 2 * sampleCount;
}

static_assert(2 * PacketLayout::ecgVersion2SampleCount <= PacketLayout::maxEcgOutputs);
static_assert(2 * PacketLayout::ecgVersion3SampleCount <= PacketLayout::maxEcgOutputs);
static_assert(2 * PacketLayout::ecgVersion4SampleCount <= PacketLayout::maxEcgOutputs);
static_assert(2 * PacketLayout::ecgVersion5SampleCount <= PacketLayout::maxEcgOutputs);

}  // namespace EcgPointsDetail

inline int ecgVersion2Points(const uint8_t* packet, float& last, float* out) {
    using namespace PacketLayout;
    return EcgPointsDetail::upsample(packet, ecgVersion2SampleCount, int16SampleSize,
                                     &readInt16LeQ16, last, out);
}

// Layouts 3 and 4 (and 6, which is 4 with the wear state) begin with the device time.
inline int ecgVersion3Points(const uint8_t* packet, float& last, float* out) {
    using namespace PacketLayout;
    return EcgPointsDetail::upsample(packet + deviceTimeSize, ecgVersion3SampleCount,
                                     int16SampleSize, &readInt16LeQ16, last, out);
}

inline int ecgVersion4Points(const uint8_t* packet, float& last, float* out) {
    using namespace PacketLayout;
    return EcgPointsDetail::upsample(packet + deviceTimeSize, ecgVersion4SampleCount,
                                     int24SampleSize, &readInt24LeQ24, last, out);
}

inline int ecgVersion5Points(const uint8_t* packet, float& last, float* out) {
    using namespace PacketLayout;
    return EcgPointsDetail::upsample(packet, ecgVersion5SampleCount, int24SampleSize,
                                     &readInt24LeQ24, last, out);
}

}  // namespace Tenvik
