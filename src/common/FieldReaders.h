#pragma once

#include <bit>
#include <cstdint>

#include "common/ByteConverters.h"
#include "common/ByteOrder.h"
#include "common/Vector3.h"

namespace Tenvik {

// Signed and fixed-point fields read where they lie in a packet or record. A name says the
// field's format, its byte order (Le: least significant byte first, Be: most significant
// first) and, for a fixed-point field, its scale: Qn is the integer x 2^-n. Each reader takes
// the address of the field's first byte and reads exactly the field's width; the caller has
// checked that the bytes are there. The live decoders, the synchronised decoders and the session
// parsers all read through these, so a field format is written once.

// ---- Little-endian samples (ECG, respiration) ----------------------------------------------

// Signed 16-bit little-endian x 2^-16: the 16-bit ECG and respiration samples.
inline float readInt16LeQ16(const uint8_t* bytes) {
    return decodeInt24Q24(bytes[1], bytes[0], 0);
}

// Signed 24-bit little-endian x 2^-24.
inline float readInt24LeQ24(const uint8_t* bytes) {
    return decodeInt24Q24(bytes[2], bytes[1], bytes[0]);
}

// Signed 16-bit little-endian x 2^-10.
inline float readInt16LeQ10(const uint8_t* bytes) { return decodeInt16Q10(bytes[1], bytes[0]); }

// Signed 24-bit little-endian x 2^-10.
inline float readInt24LeQ10(const uint8_t* bytes) {
    return decodeInt24Q10(bytes[2], bytes[1], bytes[0]);
}

// The oldest firmware's ECG samples, 24-bit little-endian, in its front end's volts with the
// sign inverted. That firmware sends no 16-bit ECG samples.
inline float readLegacyEcgInt24Le(const uint8_t* bytes) {
    return decodeLegacyEcgSample(bytes[2], bytes[1], bytes[0]);
}

// ---- Big-endian fields (motion, orientation) -----------------------------------------------

// Signed 16-bit big-endian, the integer itself (exact in a float).
inline float readInt16BeQ0(const uint8_t* bytes) {
    return decodeInt32Q16(bytes[0], bytes[1], 0, 0);
}

// Signed 16-bit big-endian x 2^-14: a quaternion component.
inline float readInt16BeQ14(const uint8_t* bytes) {
    return decodeInt32Q30(bytes[0], bytes[1], 0, 0);
}

// Three signed 16-bit big-endian fields one after another, each the integer x `scale`: a
// motion vector, or the angles of an orientation.
inline Vector3 readInt16BeVector(const uint8_t* bytes, float scale) {
    return {readInt16BeQ0(bytes) * scale, readInt16BeQ0(bytes + 2) * scale,
            readInt16BeQ0(bytes + 4) * scale};
}

// Four signed 16-bit big-endian components x 2^-14 one after another, into `out` in the same
// order (the device sends the scalar first).
inline void readQuaternionInt16BeQ14(const uint8_t* bytes, float* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = readInt16BeQ14(bytes + 2 * i);
    }
}

// Signed 32-bit big-endian x 2^-16, rounded to single precision before it is scaled.
inline float readInt32BeQ16(const uint8_t* bytes) {
    return decodeInt32Q16(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// An IEEE-754 single-precision value, big-endian.
inline float readFloat32Be(const uint8_t* bytes) { return std::bit_cast<float>(loadBe32(bytes)); }

// ---- Integers ------------------------------------------------------------------------------

// Signed 24-bit little-endian.
inline int32_t readInt24Le(const uint8_t* bytes) {
    const auto raw = static_cast<int32_t>(loadLe24(bytes));
    return (raw & 0x800000) != 0 ? raw - 0x1000000 : raw;
}

// Signed 32-bit little-endian, widened with its sign to the 64 bits the hosts' step count
// takes: a count of 2^31 or more arrives with the upper 32 bits set.
inline uint64_t readInt32LeWidened(const uint8_t* bytes) {
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(loadLe32(bytes))));
}

// A device time of which the device sends only the low 32 bits of its millisecond clock,
// little-endian; the upper half comes from `reference`, a host or record time. No correction
// is made when the two clocks lie on different sides of a 2^32 ms boundary.
inline uint64_t joinDeviceTime(const uint8_t* bytes, uint64_t reference) {
    return (reference & 0xFFFFFFFF00000000ull) | loadLe32(bytes);
}

}  // namespace Tenvik
