#pragma once

#include <cstdint>

namespace Tenvik {

// Respiration layouts 3 and 4 carry the device's own rate in every packet; the host hears it
// at most once in 15 seconds of packet time. A packet passes when more than 14,999 ms lie
// between its time and the last report's, as an unsigned difference: a time that went back
// passes too. The last report starts at 0, so the first packet of any real time passes.
class RespirationRateGate {
public:
    // Whether the rate of a packet of this time is reported; if so, the time is the last
    // report's from now on, whether or not anyone listens.
    bool admits(uint64_t time) {
        if (time - lastReport <= closedMs) {
            return false;
        }
        lastReport = time;
        return true;
    }

private:
    static constexpr uint64_t closedMs = 14999;
    uint64_t lastReport = 0;
};

}  // namespace Tenvik
