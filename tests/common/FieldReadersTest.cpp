/*
 * Checks the fixed-width field readers against packets built by hand, each field placed between
 * guard bytes so that a reader that starts early, reads too many bytes or takes the wrong byte
 * order returns a different value. PlacedField builds the buffer, FieldCase holds one table row
 * (reader, width, bytes in packet order, expected value), and expectEveryRead runs a whole table,
 * naming each row in any failure. Integer readers are wrapped to return uint64_t so signed 24-bit
 * and widened 32-bit reads share one table. joinDeviceTime is checked on its own, because it also
 * takes a reference time.
 */
#include "common/FieldReaders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Tenvik {
namespace {

// A field as it lies inside a packet: guard bytes before and after it, which change the value
// of any reader that starts early, reads too far or takes the other byte order.
struct PlacedField {
    // Every byte around the field holds this value, so any byte a reader takes from outside the
    // field shows up in its result.
    static constexpr uint8_t guard = 0x7F;
    // One guard byte, then at most four field bytes, then at least three guard bytes.
    std::array<uint8_t, 8> bytes{};

    // Only the first `width` bytes of `field` are copied; the rest of the array never reaches the
    // buffer, so the bytes after the field stay guards.
    explicit PlacedField(const std::array<uint8_t, 4>& field, size_t width) {
        bytes.fill(guard);
        for (size_t i = 0; i < width; ++i) {
            bytes[1 + i] = field[i];
        }
    }
    // Skips the leading guard: a reader that starts one byte early picks up 0x7F.
    const uint8_t* at() const { return bytes.data() + 1; }
};

template <typename Value>
struct FieldCase {
    const char* name;
    // A plain function pointer, so a reader with another return type needs a wrapper such as
    // readInt24LeAs64.
    Value (*read)(const uint8_t*);
    size_t width;
    std::array<uint8_t, 4> field;  // in packet order
    Value expected;
};

// N comes from the array itself, so tables of any length can be passed.
template <typename Value, size_t N>
void expectEveryRead(const FieldCase<Value> (&cases)[N]) {
    for (const FieldCase<Value>& c : cases) {
        // Adds the row's name to any failure in this iteration.
        SCOPED_TRACE(c.name);
        const PlacedField placed(c.field, c.width);
        // The comparison is exact, so every expected float must be the very value the reader
        // rounds to.
        EXPECT_EQ(c.read(placed.at()), c.expected);
    }
}

// Expected values worked out from the bytes: the integer the byte order gives, times the
// scale (2^-16, 2^-24, 2^-10, 2^-14, 2^-16); the legacy ECG ones as
// -(v x 121 / 2516582400) in double, rounded to float once, where a 16-bit sample counts 256.
TEST(FieldReaders, FloatReadersTakeTheirWidthByteOrderAndScale) {
    // For example {0x00, 0x80} read low byte first is 0x8000, or -32768, and -32768 x 2^-16 =
    // -0.5. For the legacy ECG reader the 24-bit value 1 gives -(1 x 121 / 2516582400), about
    // -4.808e-08, and -1 gives the same value with a positive sign.
    const FieldCase<float> cases[] = {
        {"Int16LeQ16 most negative", readInt16LeQ16, 2, {0x00, 0x80}, -0.5f},
        {"Int16LeQ16 most positive", readInt16LeQ16, 2, {0xFF, 0x7F}, 32767.0f / 65536.0f},
        {"Int16LeQ16 low byte first", readInt16LeQ16, 2, {0x01, 0x00}, 1.0f / 65536.0f},
        {"Int24LeQ24 most negative", readInt24LeQ24, 3, {0x00, 0x00, 0x80}, -0.5f},
        {"Int24LeQ24 low byte first", readInt24LeQ24, 3, {0x56, 0x34, 0x12},
         1193046.0f / 16777216.0f},
        {"Int24LeQ24 minus one", readInt24LeQ24, 3, {0xFF, 0xFF, 0xFF}, -1.0f / 16777216.0f},
        {"Int16LeQ10 most negative", readInt16LeQ10, 2, {0x00, 0x80}, -32.0f},
        {"Int16LeQ10 one", readInt16LeQ10, 2, {0x00, 0x04}, 1.0f},
        {"Int16LeQ10 minus one", readInt16LeQ10, 2, {0xFF, 0xFF}, -1.0f / 1024.0f},
        {"Int24LeQ10 most negative", readInt24LeQ10, 3, {0x00, 0x00, 0x80}, -8192.0f},
        {"Int24LeQ10 low byte first", readInt24LeQ10, 3, {0x01, 0x04, 0x00}, 1025.0f / 1024.0f},
        {"LegacyEcgInt24Le one", readLegacyEcgInt24Le, 3, {0x01, 0x00, 0x00},
         -4.8081080450401714e-08f},
        {"LegacyEcgInt24Le minus one", readLegacyEcgInt24Le, 3, {0xFF, 0xFF, 0xFF},
         4.8081080450401714e-08f},
        {"Int16BeQ0 most negative", readInt16BeQ0, 2, {0x80, 0x00}, -32768.0f},
        {"Int16BeQ0 most positive", readInt16BeQ0, 2, {0x7F, 0xFF}, 32767.0f},
        {"Int16BeQ0 high byte first", readInt16BeQ0, 2, {0x00, 0x01}, 1.0f},
        {"Int16BeQ14 one", readInt16BeQ14, 2, {0x40, 0x00}, 1.0f},
        {"Int16BeQ14 minus one", readInt16BeQ14, 2, {0xC0, 0x00}, -1.0f},
        {"Int16BeQ14 most negative", readInt16BeQ14, 2, {0x80, 0x00}, -2.0f},
        {"Int16BeQ14 high byte first", readInt16BeQ14, 2, {0x00, 0x01}, 1.0f / 16384.0f},
        {"Int32BeQ16 most negative", readInt32BeQ16, 4, {0x80, 0x00, 0x00, 0x00}, -32768.0f},
        {"Int32BeQ16 one", readInt32BeQ16, 4, {0x00, 0x01, 0x00, 0x00}, 1.0f},
        {"Int32BeQ16 high byte first", readInt32BeQ16, 4, {0x00, 0x00, 0x00, 0x01},
         1.0f / 65536.0f},
        {"Int32BeQ16 minus one", readInt32BeQ16, 4, {0xFF, 0xFF, 0xFF, 0xFF}, -1.0f / 65536.0f},
        {"Float32Be one", readFloat32Be, 4, {0x3F, 0x80, 0x00, 0x00}, 1.0f},
        {"Float32Be minus pi", readFloat32Be, 4, {0xC0, 0x49, 0x0F, 0xDB}, -3.1415927410125732f},
    };
    expectEveryRead(cases);
}

// Widens through int64_t first, so a negative 24-bit value sign-extends into all 64 bits instead
// of zero-filling.
uint64_t readInt24LeAs64(const uint8_t* bytes) {
    return static_cast<uint64_t>(static_cast<int64_t>(readInt24Le(bytes)));
}

// Both widened to 64 bits with their sign, as the step count is.
TEST(FieldReaders, IntegerReadersTakeTheirWidthAndSign) {
    // For example {0x00, 0x00, 0x80} is 0x800000, or -8388608, which widens to 0xFFFFFFFFFF800000.
    const FieldCase<uint64_t> cases[] = {
        {"Int24Le most positive", readInt24LeAs64, 3, {0xFF, 0xFF, 0x7F}, 8388607u},
        {"Int24Le most negative", readInt24LeAs64, 3, {0x00, 0x00, 0x80}, 0xFFFFFFFFFF800000ull},
        {"Int24Le minus one", readInt24LeAs64, 3, {0xFF, 0xFF, 0xFF}, 0xFFFFFFFFFFFFFFFFull},
        {"Int24Le low byte first", readInt24LeAs64, 3, {0x6D, 0x01, 0x00}, 365u},
        {"Int32LeWidened low byte first", readInt32LeWidened, 4, {0x10, 0x27, 0x00, 0x00}, 10000u},
        {"Int32LeWidened most positive", readInt32LeWidened, 4, {0xFF, 0xFF, 0xFF, 0x7F},
         0x000000007FFFFFFFull},
        {"Int32LeWidened most negative", readInt32LeWidened, 4, {0x00, 0x00, 0x00, 0x80},
         0xFFFFFFFF80000000ull},
        {"Int32LeWidened minus one", readInt32LeWidened, 4, {0xFF, 0xFF, 0xFF, 0xFF},
         0xFFFFFFFFFFFFFFFFull},
    };
    expectEveryRead(cases);
}

// The lower 32 bits come from the little-endian field and the upper 32 bits from the reference. In
// the first row 0x10 joins the reference's upper half 0x00000005 to give 0x0000000500000010, and
// the reference's lower half 0x00ABCDEF is dropped. The third row shows that a lower half of all
// ones in the reference carries nothing into the upper half.
TEST(FieldReaders, JoinDeviceTimeKeepsTheReferenceUpperHalfOnly) {
    struct Case {
        std::array<uint8_t, 4> field;
        uint64_t reference;
        uint64_t expected;
    };
    const Case cases[] = {
        {{0x10, 0x00, 0x00, 0x00}, 0x0000000500ABCDEFull, 0x0000000500000010ull},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0x0000000500000000ull, 0x00000005FFFFFFFFull},
        {{0x00, 0x00, 0x00, 0x00}, 0x00000193FFFFFFFFull, 0x0000019300000000ull},
        {{0x78, 0x56, 0x34, 0x12}, 0x0000000000000001ull, 0x0000000012345678ull},
    };
    for (const Case& c : cases) {
        const PlacedField placed(c.field, 4);
        // Streams the expected value, so a failure shows which row it came from.
        EXPECT_EQ(joinDeviceTime(placed.at(), c.reference), c.expected) << c.expected;
    }
}

}  // namespace
}  // namespace Tenvik
