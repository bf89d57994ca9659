#pragma once

#include "common/FirmwareVersion.h"

namespace Tenvik {

// The ECG and respiration layouts (decoding/PacketLayout.h) that a data version's packets
// have, for the live decoder (DataConverter) and for the synchronised one
// (SynchronizationProcess). 0: none; a data version outside the table has no decoder, and its
// packets are dropped without a log line.
struct LayoutChoice {
    int ecg = 0;
    int respiration = 0;
};

enum class LayoutReader { live, synchronised };

namespace LayoutChoiceTable {

// The 2.3 line numbered its data versions apart from 3.x, and data version 7 means a different
// ECG layout on each.
enum class FirmwareLine { any, upTo2, from3 };

struct Row {
    int dataVersion;
    FirmwareLine firmware;
    int liveEcg;
    int synchronisedEcg;
    int respiration;
};

// The synchronised ECG choice parts from the live one on purpose where the device stored ECG
// layout 6 as layout 4, without the wear state (data version 6, and 7 from firmware 3 on).
inline constexpr Row rows[] = {
    // data version, firmware,     live ECG, synchronised ECG, respiration
    {0, FirmwareLine::any, 1, 1, 1},
    {1, FirmwareLine::any, 2, 2, 2},
    {2, FirmwareLine::any, 2, 2, 3},
    {3, FirmwareLine::any, 3, 3, 3},
    {4, FirmwareLine::any, 5, 5, 3},
    {5, FirmwareLine::any, 4, 4, 3},
    {6, FirmwareLine::any, 6, 4, 3},
    {7, FirmwareLine::upTo2, 5, 5, 4},
    {7, FirmwareLine::from3, 6, 4, 4},
};

// The layouts each reader has: the synchronised decoder has no ECG layout 6.
inline constexpr int liveEcgLayoutCount = 6;
inline constexpr int synchronisedEcgLayoutCount = 5;
inline constexpr int respirationLayoutCount = 4;

constexpr bool everyLayoutExists() {
    for (const Row& row : rows) {
        if (row.liveEcg > liveEcgLayoutCount || row.synchronisedEcg > synchronisedEcgLayoutCount ||
            row.respiration > respirationLayoutCount) {
            return false;
        }
    }
    return true;
}
static_assert(everyLayoutExists());

// A firmware whose revision is unknown or has no parts counts as the 2.x line.
inline bool holds(FirmwareLine line, const FirmwareVersion& firmware) {
    switch (line) {
        case FirmwareLine::upTo2: return firmware.major() <= 2;
        case FirmwareLine::from3: return firmware.major() > 2;
        case FirmwareLine::any: break;
    }
    return true;
}

}  // namespace LayoutChoiceTable

inline LayoutChoice chooseLayouts(LayoutReader reader, int dataVersion,
                                  const FirmwareVersion& firmware) {
    for (const LayoutChoiceTable::Row& row : LayoutChoiceTable::rows) {
        if (row.dataVersion == dataVersion && LayoutChoiceTable::holds(row.firmware, firmware)) {
            const int ecg = reader == LayoutReader::live ? row.liveEcg : row.synchronisedEcg;
            return {ecg, row.respiration};
        }
    }
    return {};
}

}  // namespace Tenvik
