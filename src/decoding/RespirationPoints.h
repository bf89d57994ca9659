#pragma once

#include <cstdint>

#include "common/FieldReaders.h"
#include "decoding/PacketLayout.h"
#include "signal/StepInterpolation.h"

namespace Tenvik {

// The points of the respiration layouts that upsample their samples, as the live and the
// synchronised decoders both read them. Each writes to `out`, which holds
// PacketLayout::maxRespirationOutputs values, and returns how many it wrote. `reference` and
// `previous` carry over from packet to packet and are NaN before the first sample ever, which
// gives one point, itself.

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

}  // namespace Tenvik
