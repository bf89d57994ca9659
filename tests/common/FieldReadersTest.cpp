#include "common/FieldReaders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Tenvik {
namespace {

// A field as it lies inside a packet: guard bytes before and after it, which change the value
// of any reader that starts early, reads too far or takes the other byte order.
struct PlacedField {
    static constexpr uint8_t guard = 0x7F;
    std::array<uint8_t, 8> bytes{};

    explicit PlacedField(const std::array<uint8_t, 4>& field, size_t width) {
        bytes.fill(guard);
        for (size_t i = 0; i < width; ++i) {
            bytes[1 + i] = field[i];
        }
    }
    const uint8_t* at() const { return bytes.data() + 1; }
};

struct FloatCase {
    const char* name;
    float (*read)(const uint8_t*);
    size_t width;
    std::array<uint8_t, 4> field;  // in packet order
    float expected;
};

class FloatField : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatField, ReadsItsWidthInItsByteOrderAtItsScale) {
    const FloatCase& c = GetParam();
    const PlacedField placed(c.field, c.width);
    EXPECT_EQ(c.read(placed.at()), c.expected);
}

// Expected values worked out from the bytes: the integer the byte order gives, times the
// scale (2^-16, 2^-24, 2^-10, 2^-14, 2^-16); the legacy ECG ones as
// -(v x 121 / 2516582400) in double, rounded to float once, where a 16-bit sample counts 256.
INSTANTIATE_TEST_SUITE_P(
    Readers, FloatField,
    ::testing::Values(
        FloatCase{"Int16LeQ16_MostNegative", readInt16LeQ16, 2, {0x00, 0x80}, -0.5f},
        FloatCase{"Int16LeQ16_MostPositive", readInt16LeQ16, 2, {0xFF, 0x7F}, 32767.0f / 65536.0f},
        FloatCase{"Int16LeQ16_LowByteFirst", readInt16LeQ16, 2, {0x01, 0x00}, 1.0f / 65536.0f},
        FloatCase{"Int24LeQ24_MostNegative", readInt24LeQ24, 3, {0x00, 0x00, 0x80}, -0.5f},
        FloatCase{"Int24LeQ24_LowByteFirst", readInt24LeQ24, 3, {0x56, 0x34, 0x12},
                  1193046.0f / 16777216.0f},
        FloatCase{"Int24LeQ24_MinusOne", readInt24LeQ24, 3, {0xFF, 0xFF, 0xFF},
                  -1.0f / 16777216.0f},
        FloatCase{"Int16LeQ10_MostNegative", readInt16LeQ10, 2, {0x00, 0x80}, -32.0f},
        FloatCase{"Int16LeQ10_One", readInt16LeQ10, 2, {0x00, 0x04}, 1.0f},
        FloatCase{"Int16LeQ10_MinusOne", readInt16LeQ10, 2, {0xFF, 0xFF}, -1.0f / 1024.0f},
        FloatCase{"Int24LeQ10_MostNegative", readInt24LeQ10, 3, {0x00, 0x00, 0x80}, -8192.0f},
        FloatCase{"Int24LeQ10_LowByteFirst", readInt24LeQ10, 3, {0x01, 0x04, 0x00},
                  1025.0f / 1024.0f},
        FloatCase{"LegacyEcgInt24Le_One", readLegacyEcgInt24Le, 3, {0x01, 0x00, 0x00},
                  -4.8081080450401714e-08f},
        FloatCase{"LegacyEcgInt24Le_MinusOne", readLegacyEcgInt24Le, 3, {0xFF, 0xFF, 0xFF},
                  4.8081080450401714e-08f},
        FloatCase{"LegacyEcgInt16Le_MostNegative", readLegacyEcgInt16Le, 2, {0x00, 0x80},
                  0.4033333361148834f},
        FloatCase{"LegacyEcgInt16Le_LowByteFirst", readLegacyEcgInt16Le, 2, {0x34, 0x12},
                  -0.05735880509018898f},
        FloatCase{"Int16BeQ0_MostNegative", readInt16BeQ0, 2, {0x80, 0x00}, -32768.0f},
        FloatCase{"Int16BeQ0_MostPositive", readInt16BeQ0, 2, {0x7F, 0xFF}, 32767.0f},
        FloatCase{"Int16BeQ0_HighByteFirst", readInt16BeQ0, 2, {0x00, 0x01}, 1.0f},
        FloatCase{"Int16BeQ14_One", readInt16BeQ14, 2, {0x40, 0x00}, 1.0f},
        FloatCase{"Int16BeQ14_MinusOne", readInt16BeQ14, 2, {0xC0, 0x00}, -1.0f},
        FloatCase{"Int16BeQ14_MostNegative", readInt16BeQ14, 2, {0x80, 0x00}, -2.0f},
        FloatCase{"Int16BeQ14_HighByteFirst", readInt16BeQ14, 2, {0x00, 0x01}, 1.0f / 16384.0f},
        FloatCase{"Int32BeQ16_MostNegative", readInt32BeQ16, 4, {0x80, 0x00, 0x00, 0x00},
                  -32768.0f},
        FloatCase{"Int32BeQ16_One", readInt32BeQ16, 4, {0x00, 0x01, 0x00, 0x00}, 1.0f},
        FloatCase{"Int32BeQ16_HighByteFirst", readInt32BeQ16, 4, {0x00, 0x00, 0x00, 0x01},
                  1.0f / 65536.0f},
        FloatCase{"Int32BeQ16_MinusOne", readInt32BeQ16, 4, {0xFF, 0xFF, 0xFF, 0xFF},
                  -1.0f / 65536.0f},
        FloatCase{"Float32Be_One", readFloat32Be, 4, {0x3F, 0x80, 0x00, 0x00}, 1.0f},
        FloatCase{"Float32Be_MinusPi", readFloat32Be, 4, {0xC0, 0x49, 0x0F, 0xDB},
                  -3.1415927410125732f}),
    [](const ::testing::TestParamInfo<FloatCase>& param) { return std::string(param.param.name); });

TEST(FieldReaders, Int24LeSignExtendsFromBit23) {
    struct Case {
        std::array<uint8_t, 4> field;
        int32_t expected;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 0x7F}, 8388607},
        {{0x00, 0x00, 0x80}, -8388608},
        {{0xFF, 0xFF, 0xFF}, -1},
        {{0x6D, 0x01, 0x00}, 365},
    };
    for (const Case& c : cases) {
        const PlacedField placed(c.field, 3);
        EXPECT_EQ(readInt24Le(placed.at()), c.expected) << c.expected;
    }
}

TEST(FieldReaders, Int32LeWidenedCarriesTheSignIntoTheUpperHalf) {
    struct Case {
        std::array<uint8_t, 4> field;
        uint64_t expected;
    };
    const Case cases[] = {
        {{0x10, 0x27, 0x00, 0x00}, 10000u},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x000000007FFFFFFFull},
        {{0x00, 0x00, 0x00, 0x80}, 0xFFFFFFFF80000000ull},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFFFFFFFFFull},
    };
    for (const Case& c : cases) {
        const PlacedField placed(c.field, 4);
        EXPECT_EQ(readInt32LeWidened(placed.at()), c.expected) << c.expected;
    }
}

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
        EXPECT_EQ(joinDeviceTime(placed.at(), c.reference), c.expected) << c.expected;
    }
}

}  // namespace
}  // namespace Tenvik
