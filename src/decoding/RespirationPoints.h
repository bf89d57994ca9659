#pragma once

#include <cstdint>

#include "common/ByteOrder.h"
#include "common/FieldReaders.h"
#include "decoding/PacketLayout.h"
#include "signal/StepInterpolation.h"

namespace Tenvik {

// The respiration layouts as the live and the synchronised decoders both read them: the
// filter inputs of layouts 1 and 2, the points of layouts 3 and 4 and the device's rate. Each
// reader of samples writes to `out`, which holds PacketLayout::maxRespirationOutputs values,
// and returns how many it wrote. `reference` and `previous` carry over from packet to packet
// and are NaN before the first sample ever, which gives one point, itself.

// Layout 1: each sample `repeat` times over, as the filter's inputs.
inline constexpr int mostRespirationVersion1Repeats = 4;

inline int respirationVersion1Inputs(const uint8_t* packet, int repeat, float* out) {
    using namespace PacketLayout;
    static_assert(respirationVersion1SampleCount * mostRespirationVersion1Repeats <=
                  maxRespirationOutputs);
    int count = 0;
    for (int i = 0; i < respirationVersion1SampleCount; ++i) {
        const float sample = readInt24LeQ24(packet + int24SampleSize * i);
        for (int k = 0; k < repeat; ++k) {
            out[count++] = sample;
        }
    }
    return count;
}

// Layout 2: six filter inputs per sample, stepped away from `reference`.
inline int respirationVersion2Inputs(const uint8_t* packet, float& reference, float* out) {
    using namespace PacketLayout;
    int count = 0;
    for (int i = 0; i < respirationVersion2SampleCount; ++i) {
        appendStepsAwayFromReference(readInt16LeQ16(packet + int16SampleSize * i),
                                     respirationVersion2Points, reference, out, count);
    }
    return count;
}

namespace RespirationPointsDetail {

inline int interpolate(const uint8_t* packet, int sampleCount, int sampleSize,
                       float (*read)(const uint8_t*), float& previous, float* out) {
    int count = 0;
    for (int i = 0; i < sampleCount; ++i) {
        appendSteps(read(packet + sampleSize * i), PacketLayout::interpolatedRespirationPoints,
                    previous, out, count);
    }
    return count;
}

}  // namespace RespirationPointsDetail

// Layouts 3 and 4: eight unfiltered points per sample on the straight way from `previous`,
// which ends at the last of them.
using RespirationPoints = int (*)(const uint8_t* packet, float& previous, float* out);

inline int respirationVersion3Points(const uint8_t* packet, float& previous, float* out) {
    using namespace PacketLayout;
    return RespirationPointsDetail::interpolate(packet, respirationVersion3SampleCount,
                                                int16SampleSize, &readInt16LeQ10, previous, out);
}

inline int respirationVersion4Points(const uint8_t* packet, float& previous, float* out) {
    using namespace PacketLayout;
    return RespirationPointsDetail::interpolate(packet, respirationVersion4SampleCount,
                                                int24SampleSize, &readInt24LeQ10, previous, out);
}

// Layouts 3 and 4: the respiration rate the device computed itself.
inline uint32_t respirationRateOf(const uint8_t* packet) {
    return loadBe16(packet + PacketLayout::respirationRateOffset);
}

}  // namespace Tenvik
