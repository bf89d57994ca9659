#pragma once

namespace Tenvik::PacketLayout {

// The layouts of the characteristic packets, and their readers: DataConverter, as the host
// passes the packets in; SynchronizationProcess, which decodes the ECG, respiration,
// temperature, heart-rate, activity and steps packets stored on the device and downloaded
// through the legacy synchronisation framing; and SessionProcessor, whose motion and
// orientation records are the live motion and orientation packets. Offsets and sizes in bytes;
// the fields' formats are the readers of common/FieldReaders.h. A layout changed here changes
// for every reader.
//
// The synchronised decoders part from the live ones on purpose where this header says so,
// next to the layout concerned; everything else they do alike. Which layout a data version
// sends is decoding/LayoutChoice.h.

// ---- Sample widths ---------------------------------------------------------------------------
//
// The ECG and respiration samples are signed little-endian fields of 16 or 24 bits.

inline constexpr int int16SampleSize = 2;
inline constexpr int int24SampleSize = 3;

// ---- ECG -------------------------------------------------------------------------------------
//
// Layout 1 (18 bytes): six 24-bit samples. Layouts 2 to 6 (20 bytes): 2, ten 16-bit samples;
// 3, the device time and eight 16-bit samples; 4, the device time and five 24-bit samples, byte
// 19 not read; 5, six 24-bit samples, bytes 18 and 19 not read; 6, as 4 with the wear state in
// byte 19. Layouts 2 to 6 double the rate: each sample yields the midpoint with the one before,
// then itself.
//
// Synchronised, on purpose:
// - The samples of layout 1 always take the newer scale (x 2^-24), are never filtered and pass
//   no lead-off test; live, layout 1 takes the legacy front end's scale and tests lead-off on
//   firmware below 2.2.0, and filters below 2.2.2. Layouts 2 to 6 take the newer scale (24-bit
//   x 2^-24, 16-bit x 2^-16) in both decoders: firmware below 2.2.0 has data version 0 and
//   sends layout 1 only.
// - The outputs of a record share its time, except those of layout 3, 1 ms apart; the live
//   outputs of layouts 2 to 6 lie 2 ms apart.
// - Data version 6, and 7 from firmware 3 on, read layout 4: the wear state of layout 6 is live
//   only.
// - The device time is completed with the record's time; live, with the time of receipt.

inline constexpr int legacyEcgPacketSize = 18;
inline constexpr int ecgPacketSize = 20;
inline constexpr int ecgVersion1SampleCount = 6;
inline constexpr int ecgVersion2SampleCount = 10;
inline constexpr int ecgVersion3SampleCount = 8;
inline constexpr int ecgVersion4SampleCount = 5;
inline constexpr int ecgVersion5SampleCount = 6;
// Layouts 3, 4 and 6 begin with the low 32 bits of the device's clock; the samples follow.
inline constexpr int deviceTimeSize = 4;
inline constexpr int ecgWearStateOffset = 19;

static_assert(ecgVersion1SampleCount * int24SampleSize == legacyEcgPacketSize);
static_assert(ecgVersion2SampleCount * int16SampleSize == ecgPacketSize);
static_assert(deviceTimeSize + ecgVersion3SampleCount * int16SampleSize == ecgPacketSize);
static_assert(deviceTimeSize + ecgVersion4SampleCount * int24SampleSize == ecgWearStateOffset);
static_assert(ecgVersion5SampleCount * int24SampleSize <= ecgPacketSize);

// ---- Respiration -----------------------------------------------------------------------------
//
// Layout 1 (18 bytes): six 24-bit samples x 2^-24, each fed to the filter several times.
// Layout 2 (20 bytes): ten 16-bit samples x 2^-16, six filter inputs each. Layouts 3 and 4 (20
// bytes): nine 16-bit and six 24-bit samples x 2^-10, eight unfiltered points each, and the
// device's respiration rate, big-endian, in bytes 18 and 19.
//
// Synchronised, on purpose:
// - Layout 1 feeds each sample four times; live, once, or four times from firmware 2.2.5.
// - The outputs of a record share its time; live, those of layout 1 lie 8 ms apart and those
//   of layouts 2 to 4 2 ms apart.

inline constexpr int legacyRespirationPacketSize = 18;
inline constexpr int respirationPacketSize = 20;
inline constexpr int respirationVersion1SampleCount = 6;
inline constexpr int respirationVersion2SampleCount = 10;
inline constexpr int respirationVersion3SampleCount = 9;
inline constexpr int respirationVersion4SampleCount = 6;
inline constexpr int respirationRateOffset = 18;
// Filter inputs per sample of layout 2, unfiltered outputs per sample of layouts 3 and 4.
inline constexpr int respirationVersion2Points = 6;
inline constexpr int interpolatedRespirationPoints = 8;

static_assert(respirationVersion1SampleCount * int24SampleSize == legacyRespirationPacketSize);
static_assert(respirationVersion2SampleCount * int16SampleSize == respirationPacketSize);
static_assert(respirationVersion3SampleCount * int16SampleSize == respirationRateOffset);
static_assert(respirationVersion4SampleCount * int24SampleSize == respirationRateOffset);

// The most outputs one packet yields: ECG layout 2 doubles ten samples, respiration layout 3
// turns nine samples into eight points each. The decoders collect a packet's outputs in arrays
// of these sizes.
inline constexpr int maxEcgOutputs = 2 * ecgVersion2SampleCount;
inline constexpr int maxRespirationOutputs =
    respirationVersion3SampleCount * interpolatedRespirationPoints;

static_assert(respirationVersion2SampleCount * respirationVersion2Points <= maxRespirationOutputs);
static_assert(respirationVersion4SampleCount * interpolatedRespirationPoints <=
              maxRespirationOutputs);

// ---- Temperature -----------------------------------------------------------------------------
//
// Two unsigned 16-bit little-endian readings in 0.02-kelvin steps: skin, then ambient.
//
// Synchronised, on purpose:
// - Always the two readings; live firmware from 3.2.26 sends hundredths of a degree in bytes 0
//   and 1 instead.
// - Each reading is converted in double precision and rounded to single precision twice, after
//   the scaling and after the shift to Celsius; live, the whole conversion is in single
//   precision.

inline constexpr int temperaturePacketSize = 4;
inline constexpr int ambientTemperatureOffset = 2;

// ---- Heart rate ------------------------------------------------------------------------------
//
// Byte 0 the flags, byte 1 the heart rate in beats per minute, then nine unsigned 16-bit
// little-endian RR values.
//
// Synchronised, on purpose: the flags are not read, no wear state is derived, and every record
// reports its RR values and then its heart rate; live, the flags decide the wear state and
// whether a packet reports, and none reports on firmware below 2.2.2 or with a heart rate of 0.

inline constexpr int heartRatePacketSize = 20;
inline constexpr int heartRateOffset = 1;
inline constexpr int rrIntervalOffset = 2;
inline constexpr int rrIntervalCount = 9;

static_assert(rrIntervalOffset + rrIntervalCount * 2 == heartRatePacketSize);

// ---- Activity and steps ----------------------------------------------------------------------
//
// One activity code; a signed 32-bit little-endian step count.

inline constexpr int activityPacketSize = 1;
inline constexpr int stepsPacketSize = 4;

// ---- Motion and orientation ------------------------------------------------------------------
//
// The firmware's motion mode (1 from 2.1.0, 2 from 2.2.11, 3 from 3.4.53) fixes the layouts.
// Their fields are signed and big-endian: a vector is three 16-bit fields; a quaternion is four
// 16-bit components x 2^-14, the scalar first.
//
// Motion, modes 2 and 3 (18 bytes): three vectors, the accelerometer in 1/4096 g, then two
// vectors in sixteenths. Orientation, modes 2 and 3 (14 bytes): a vector of three angles, then
// the quaternion; mode 3 counts the angles in sixty-fourths of a degree, mode 2 reads the fields
// as they are. A recorded session's motion and orientation records are these packets of mode 3.
//
// Mode 1: motion (20 bytes), the quaternion, then the accelerometer in three 32-bit fields
// x 2^-16; orientation (6 bytes), a vector of three angles, read as they are.

inline constexpr int int16FieldSize = 2;
inline constexpr int vectorSize = 3 * int16FieldSize;
inline constexpr int quaternionComponentCount = 4;
inline constexpr int quaternionSize = quaternionComponentCount * int16FieldSize;

inline constexpr int motionPacketSize = 18;
inline constexpr int motionVector2Offset = vectorSize;
inline constexpr int motionVector3Offset = 2 * vectorSize;
inline constexpr float accelerationScale = 1.0f / 4096.0f;
inline constexpr float motionVectorScale = 1.0f / 16.0f;

inline constexpr int orientationPacketSize = 14;
inline constexpr int orientationQuaternionOffset = vectorSize;
inline constexpr float angleScale = 1.0f / 64.0f;

inline constexpr int motionMode1PacketSize = 20;
inline constexpr int motionMode1AccelerationOffset = quaternionSize;
inline constexpr int int32FieldSize = 4;
inline constexpr int orientationMode1PacketSize = vectorSize;

static_assert(motionVector3Offset + vectorSize == motionPacketSize);
static_assert(orientationQuaternionOffset + quaternionSize == orientationPacketSize);
static_assert(motionMode1AccelerationOffset + 3 * int32FieldSize == motionMode1PacketSize);

}  // namespace Tenvik::PacketLayout
