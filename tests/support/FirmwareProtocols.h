#pragma once

#include <ostream>

namespace TenvikTest {

// The link protocol a firmware revision selects, for every revision a host may create an
// instance with. The first three numbers decide; a revision without three numbers falls back
// to 3.0.0, whatever it parses to.
struct FirmwareProtocol {
    const char* revision;
    int protocol;

    friend void PrintTo(const FirmwareProtocol& selection, std::ostream* out) {
        *out << '"' << selection.revision << "\" -> protocol " << selection.protocol;
    }
};

inline constexpr FirmwareProtocol firmwareProtocols[] = {
    {"0.0.0", 1},  {"0.9.9", 1},    {"1.0.0", 1},      {"1.9.9", 1},  {"2.0.5", 1},
    {"2.1.9", 1},  {"2.2.0", 1},    {"2.2.14", 1},     {"2.2.15", 2}, {"2.2.16", 2},
    {"2.2.17", 2}, {"2.2.15.7", 2}, {"2.2.15.99", 2},  {"2.2.18", 3}, {"2.2.99", 3},
    {"2.3.0", 1},  {"2.9.9", 1},    {"3.0.0", 3},      {"3.7.86", 3}, {"4.0.0", 4},
    {"10.1.2", 4},
    // Fewer than three numbers.
    {"4.0", 3},    {"7", 3},        {"4", 3},          {"2.2", 3},
};

}  // namespace TenvikTest
