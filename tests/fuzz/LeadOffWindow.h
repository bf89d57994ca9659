#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The window of the ECG lead-off test as the host can work it out: the last 600 samples of
// the 18-byte ECG values fed to one instance whose firmware tests lead-off, decoded here from
// the value bytes, and their exact sum. It tells when the window's mean sits at the test's
// limit of 0.04: so close that sums a hair either side of the exact one get different
// answers, and only the exact sum decides. The library's quick running sum cannot decide such
// a window, so the reach check counts it as the lead-off test's exact path reached.
class LeadOffWindow {
public:
    static constexpr size_t windowSize = 600;
    static constexpr size_t packetSize = 18;

    // Writes the six samples of one 18-byte value in order; true when the mean sat at the
    // limit after any of them. Always false once the window is no longer known.
    bool write(const uint8_t* value);

    // Calls made from inside a report may have slipped samples in between those of the value
    // that raised it: from then on the window is not known.
    void forget() { known = false; }

private:
    bool meanAtLimit() const;

    // Each sample × 2^48: every sample of the legacy ECG scale is a whole multiple of 2^-48
    // (the smallest magnitude, 4.8e-8, lies above 2^-25) and below 2^-1, so these and their
    // sum over the window are exact.
    std::array<int64_t, windowSize> scaled{};
    size_t position = 0;
    int64_t sum = 0;
    bool known = true;
};
