#pragma once

#include <cstdint>

#include "FirmwareTraits.h"
#include "FuzzHost.h"

// Names what one library call reached, judged only from what the host saw: the callbacks the
// call caused, the bytes it passed, and what the firmware revision makes the library do
// (FirmwareTraits). A decoder layout counts as reached when a value of its size produced
// exactly the outputs of that layout, a report when it arrived in the call it belongs to, the
// lead-off test's exact path when the samples the host fed put the window's mean at the
// test's limit (LeadOffWindow). Calls during which the host called back into the library are
// not judged, since their callbacks mix two calls.
class ReachOracle {
public:
    static void afterValue(const FirmwareTraits& firmware, FuzzHost::Characteristic which,
                           const uint8_t* value, int size, const FuzzHost::Tally& delta);
    static void afterChunk(const FirmwareTraits& firmware, const FuzzHost::Tally& delta);
};
