#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace TenvikTest {

// Bytes as two-digit upper-case hex, separated by spaces.
inline std::string hexBytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (const uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, out.empty() ? "%02X" : " %02X", byte);
        out += digits;
    }
    return out;
}

// A named payload as the host's payload callback receives it.
struct NamedPayload {
    std::string name;
    std::vector<uint8_t> bytes;

    bool operator==(const NamedPayload&) const = default;
    friend void PrintTo(const NamedPayload& payload, std::ostream* out) {
        *out << payload.name << ": " << hexBytes(payload.bytes);
    }
};

}  // namespace TenvikTest
