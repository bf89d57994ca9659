#pragma once

#include <cstdint>

namespace Tenvik {

// Hands values to one host callback, context first, when the host has set it; a null callback
// drops them. The caller reads the callback where it is kept at every call, so a callback that
// the host replaces or clears from inside another one takes effect for the next value.
template <typename Callback, typename... Arguments>
void forward(Callback callback, void* context, Arguments... arguments) {
    if (callback != nullptr) {
        callback(context, arguments...);
    }
}

// Hands a packet's samples to one host callback in order, `spacing` ms apart from `base`.
// `callback` and `context` are the holder's own members, read again before every sample: a
// host callback may replace the callbacks or the context, and the rest of the packet goes where
// the host says from then on.
template <typename Callback>
void forwardSamples(const Callback& callback, void* const& context, const float* samples,
                    int count, uint64_t base, uint64_t spacing) {
    for (int i = 0; i < count; ++i) {
        forward(callback, context, base + spacing * static_cast<uint64_t>(i), samples[i]);
    }
}

}  // namespace Tenvik
