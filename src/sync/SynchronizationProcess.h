#pragma once

#include <cstdint>

#include "common/FirmwareVersion.h"
#include "decoding/EcgPoints.h"
#include "decoding/LayoutChoice.h"
#include "decoding/LayoutDecoders.h"
#include "decoding/PacketLayout.h"
#include "decoding/RespirationPoints.h"
#include "decoding/RespirationRateGate.h"
#include "signal/ISignalProcessor.h"
#include "signal/SignalProcessor.h"
#include "tenvik_sdk.h"

namespace Tenvik {

// Decoders of the records that the legacy synchronisation framing reassembles, and the keeper
// of the host's "past" callbacks, which the status-based transfer serves too. The data
// version and the firmware choose one ECG and one respiration layout for the instance. Holds
// its own signal chain (about 240 KB), so that recorded data never mixes with live data. The
// records are the live characteristic packets as the device stored them: their layouts, and
// where these decoders part from the live ones, are in decoding/PacketLayout.h; which layout
// each data version sends, in decoding/LayoutChoice.h.
class SynchronizationProcess final : public ISignalProcessor {
public:
    struct Callbacks {
        TenvikSDK_TimedFloatCallback pastTemperatureCallback = nullptr;
        TenvikSDK_TimedFloatCallback pastRespirationCallback = nullptr;
        TenvikSDK_TimedFloatCallback pastEcgCallback = nullptr;
        TenvikSDK_TimedUInt32Callback pastHeartRateCallback = nullptr;
        TenvikSDK_TimedUInt32Callback pastRrCallback = nullptr;
        TenvikSDK_TimedUInt32Callback pastRespirationRateCallback = nullptr;
        TenvikSDK_TimedUInt32Callback pastActivityCallback = nullptr;
        TenvikSDK_TimedUInt64Callback pastStepsCallback = nullptr;
        TenvikSDK_TimedUInt16Callback pastSoundVolumeCallback = nullptr;
        TenvikSDK_TimedUInt32Callback pastPressureCallback = nullptr;
        TenvikSDK_TimedVector3Callback pastMotionVector3Callback = nullptr;
        TenvikSDK_TimedVector3Callback pastOrientationCallback = nullptr;
        TenvikSDK_TimedQuaternionCallback pastQuaternionCallback = nullptr;
        TenvikSDK_TimedVector3Callback pastAccelerometerCallback = nullptr;
        TenvikSDK_TimedVector3Callback pastMotionVector2Callback = nullptr;
        TenvikSDK_TimedUInt32Callback pastBodyPositionCallback = nullptr;
        TenvikSDK_TimeCallback pastUserEventCallback = nullptr;
        TenvikSDK_TimedUInt8Callback pastSignal15Callback = nullptr;
        TenvikSDK_TimedFloatCallback pastEdaCallback = nullptr;
        TenvikSDK_TimedGpsCallback pastGpsCallback = nullptr;
    };

    SynchronizationProcess();
    SynchronizationProcess(const SynchronizationProcess&) = delete;
    SynchronizationProcess& operator=(const SynchronizationProcess&) = delete;

    // ISignalProcessor: only the respiration rate of the signal chain reaches the host.
    void didCalculateHeartRate(uint32_t value, uint64_t timestamp) override;
    void didCalculateRespirationRate(uint32_t value, uint64_t timestamp) override;

    void setContext(void* hostContext);
    void* getContext() const { return context; }
    // The data version and the firmware choose the ECG and the respiration layout.
    void setDataVersion(int version);
    int getDataVersion() const { return dataVersion; }
    void setFirmwareVersion(const FirmwareVersion& firmware);
    const FirmwareVersion& getFirmwareVersion() const { return firmwareVersion; }
    Callbacks& callbacks() { return pastCallbacks; }
    const Callbacks& callbacks() const { return pastCallbacks; }

    // Record decoders: (record bytes, record length, record time in ms).
    void processECGPackage(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void processRespirationPackage(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void processTemperaturePackage(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void processHeartRatePackage(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void processActivityPackage(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void processStepsPackage(const uint8_t* record, uint32_t size, uint64_t timestamp);

    // ECG layouts, chosen by processECGPackage.
    void ecgProcessVersion1(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void ecgProcessVersion2(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void ecgProcessVersion3(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void ecgProcessVersion4(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void ecgProcessVersion5(const uint8_t* record, uint32_t size, uint64_t timestamp);

    // Respiration layouts, chosen by processRespirationPackage.
    void respirationProcessVersion1(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void respirationProcessVersion2(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void respirationProcessVersion3(const uint8_t* record, uint32_t size, uint64_t timestamp);
    void respirationProcessVersion4(const uint8_t* record, uint32_t size, uint64_t timestamp);

private:
    void chooseLayouts();
    // Upsamples a record of layouts 2 to 5 and delivers it, `spacing` ms apart from `base`.
    void upsampleEcg(const uint8_t* record, EcgPoints points, uint64_t base, uint64_t spacing);
    // Filters a record's respiration inputs and delivers the outputs, all at its time.
    void filterRespiration(const float* inputs, int count, uint64_t timestamp);
    void interpolateRespiration(const uint8_t* record, RespirationPoints points,
                                uint64_t timestamp);

    int dataVersion = 8;
    FirmwareVersion firmwareVersion;
    LayoutChoice layouts;
    Callbacks pastCallbacks;
    SignalProcessor signalProcessor;
    RespirationRateGate respirationRateGate;
    float lastRespirationSample;
    float lastEcgSample = 0.0f;
    float ecgOutput[PacketLayout::maxEcgOutputs] = {};
    float respirationOutput[PacketLayout::maxRespirationOutputs] = {};
    void* context = nullptr;
};

}  // namespace Tenvik
