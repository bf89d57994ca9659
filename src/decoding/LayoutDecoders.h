#pragma once

#include <cstdint>

#include "decoding/LayoutChoice.h"

namespace Tenvik {

// The ECG and respiration decoders of an owner (DataConverter, SynchronizationProcess) by
// layout number, and the hand-over of a packet to the chosen one. The owner names its
// decoders ecgProcessVersion1 to ecgProcessVersion6 and respirationProcessVersion1 to
// respirationProcessVersion4, each (bytes, size, time in ms); it keeps its own size type.
template <typename Owner, typename Size>
struct LayoutDecoders {
    using Decoder = void (Owner::*)(const uint8_t*, Size, uint64_t);

    // The synchronised decoder has no ECG layout 6, and its column of the table never
    // chooses it.
    static constexpr Decoder ecgLayout6() {
        if constexpr (requires { &Owner::ecgProcessVersion6; }) {
            return &Owner::ecgProcessVersion6;
        } else {
            return nullptr;
        }
    }

    // Index 0, no layout: the packet is dropped without a log line.
    static constexpr Decoder ecg[LayoutChoiceTable::liveEcgLayoutCount + 1] = {
        nullptr, &Owner::ecgProcessVersion1, &Owner::ecgProcessVersion2,
        &Owner::ecgProcessVersion3, &Owner::ecgProcessVersion4, &Owner::ecgProcessVersion5,
        ecgLayout6()};
    static constexpr Decoder respiration[LayoutChoiceTable::respirationLayoutCount + 1] = {
        nullptr, &Owner::respirationProcessVersion1, &Owner::respirationProcessVersion2,
        &Owner::respirationProcessVersion3, &Owner::respirationProcessVersion4};

    static void decode(Decoder decoder, Owner& owner, const uint8_t* data, Size size,
                       uint64_t timestamp) {
        if (decoder != nullptr) {
            (owner.*decoder)(data, size, timestamp);
        }
    }
    static void decodeEcg(const LayoutChoice& layouts, Owner& owner, const uint8_t* data,
                          Size size, uint64_t timestamp) {
        decode(ecg[layouts.ecg], owner, data, size, timestamp);
    }
    static void decodeRespiration(const LayoutChoice& layouts, Owner& owner,
                                  const uint8_t* data, Size size, uint64_t timestamp) {
        decode(respiration[layouts.respiration], owner, data, size, timestamp);
    }
};

}  // namespace Tenvik
