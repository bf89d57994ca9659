#include "LeadOffWindow.h"

#include <cmath>

namespace {

// One sample as the ECG decoder of firmware below 2.2.0 reads it: a signed 24-bit value,
// least significant byte first, times 4.80810801188151e-8 in double, negated, rounded to
// float.
float legacySample(const uint8_t* bytes) {
    int32_t raw = bytes[0] | bytes[1] << 8 | bytes[2] << 16;
    if ((raw & 0x800000) != 0) {
        raw -= 0x1000000;
    }
    return static_cast<float>(-(raw * 4.80810801188151e-8));
}

// The test on a window sum: the mean, divided in double and rounded to float, beyond 0.04.
bool offForSum(double sum) {
    return std::fabs(static_cast<float>(sum / static_cast<double>(LeadOffWindow::windowSize))) >
           0.04;
}

// At the limit (a window sum of 24) some sample is 0.04 or more, and the rounding bound of a
// plain double sum of 600 such samples is some 5e-12 or more: a sum within this distance of
// the limit lies inside that bound, so only the exact sum decides it.
constexpr double hair = 0x1p-40;

}  // namespace

bool LeadOffWindow::write(const uint8_t* value) {
    bool atLimit = false;
    for (size_t i = 0; i < packetSize; i += 3) {
        const double scaledSample = std::ldexp(static_cast<double>(legacySample(value + i)), 48);
        if (scaledSample != std::trunc(scaledSample)) {
            known = false;  // not a sample of the legacy scale: nothing here is exact any more
        }
        const auto sample = static_cast<int64_t>(scaledSample);
        sum += sample - scaled[position];
        scaled[position] = sample;
        position = (position + 1) % windowSize;
        atLimit = atLimit || (known && meanAtLimit());
    }
    return atLimit;
}

bool LeadOffWindow::meanAtLimit() const {
    const double exact = std::ldexp(static_cast<double>(sum), -48);
    return offForSum(exact - hair) != offForSum(exact + hair);
}
