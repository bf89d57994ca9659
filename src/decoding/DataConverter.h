#pragma once

#include <cstdint>

#include "common/FirmwareVersion.h"
#include "common/HostCallbacks.h"
#include "common/Vector3.h"
#include "decoding/EcgPoints.h"
#include "decoding/LayoutChoice.h"
#include "decoding/LayoutDecoders.h"
#include "decoding/RespirationPoints.h"
#include "decoding/RespirationRateGate.h"
#include "signal/BodyPositionClassifier.h"
#include "signal/IPressureLeadOff.h"
#include "signal/ISignalProcessor.h"
#include "signal/PressureLeadOffDetector.h"
#include "signal/SignalProcessor.h"
#include "tenvik_sdk.h"

namespace Tenvik {

// Decodes the characteristic values the host passes in into samples for the host callbacks.
// The firmware revision fixes, once at construction, which packet layout and scale every
// decoder uses. Results of its own signal chain and pressure-contact detector come back
// through the two interfaces and go on to the host. SynchronizationProcess decodes the ECG,
// respiration, temperature, heart-rate, activity and steps packets too, as the device stored
// them: decoding/PacketLayout.h has those layouts, and where its decoders part from these;
// decoding/LayoutChoice.h which layout each data version sends.
class DataConverter final : public ISignalProcessor, public IPressureLeadOff {
public:
    // The host's callbacks as registered, and the live EDA and GPS callbacks, which have setters
    // of their own; a null entry decodes and drops the value. The motion-event and user-event
    // callbacks come along with the others but belong to other holders (the motion detectors,
    // the process manager), which fire them: nothing here does.
    struct Callbacks : HostCallbacks {
        TenvikSDK_TimedFloatCallback edaCallback = nullptr;
        TenvikSDK_TimedGpsCallback gpsCallback = nullptr;
    };

    static constexpr uint32_t initialWearState = 5;

    explicit DataConverter(const FirmwareVersion& firmware);
    ~DataConverter();

    DataConverter(const DataConverter&) = delete;
    DataConverter& operator=(const DataConverter&) = delete;

    // ISignalProcessor
    void didCalculateHeartRate(uint32_t value, uint64_t timestamp) override;
    void didCalculateRespirationRate(uint32_t value, uint64_t timestamp) override;
    // IPressureLeadOff
    void didChangePressureLeadOff(int state) override;

    // Capability selectors: firmware-dependent options for the other components.
    int getDataVersion() const { return dataVersion; }
    int getSyncHeaderSize() const { return 14; }
    int getPacketSize() const { return 18; }
    bool hasUserEventTimestamp() const;
    int getSenderMode() const;
    int getSyncMode() const;
    int getLegacyProtocolVersion() const;
    int getSessionFormat() const;
    int getProcessRouting() const;

    // Registration: the host's callbacks (see Callbacks); the live EDA and GPS callbacks have
    // setters of their own.
    void setHostCallbacks(const HostCallbacks& host);
    void setEdaCallback(TenvikSDK_TimedFloatCallback callback) { callbacks.edaCallback = callback; }
    void setGpsCallback(TenvikSDK_TimedGpsCallback callback) { callbacks.gpsCallback = callback; }
    const Callbacks& getCallbacks() const { return callbacks; }
    void setContext(void* hostContext) { context = hostContext; }
    SignalProcessor& getSignalProcessor() { return signalProcessor; }

    // Characteristic decoders: (bytes, size, time of receipt in ms).
    void processECGPackage(const uint8_t* data, int size, uint64_t timestamp);
    void processRespirationPackage(const uint8_t* data, int size, uint64_t timestamp);
    void processTemperaturePackage(const uint8_t* data, int size, uint64_t timestamp);
    void processMotionPackage(const uint8_t* data, int size, uint64_t timestamp);
    void processBatteryPackage(const uint8_t* data, int size);
    void processActivityPackage(const uint8_t* data, int size, uint64_t timestamp);
    void processStepsPackage(const uint8_t* data, int size, uint64_t timestamp);
    void processOrientationPackage(const uint8_t* data, int size, uint64_t timestamp);
    void processHeartRatePackage(const uint8_t* data, int size, uint64_t timestamp);
    void processHealthThermometerPackage(const uint8_t* data, int size, uint64_t timestamp);
    void processSoundVolumePackage(const uint8_t* data, int size, uint64_t timestamp);
    void processNasalCannulaPackage(const uint8_t* data, int size, uint64_t timestamp);

    // A wear state from the device (ECG packets, recorded sessions); reported on change.
    void parseWearState(uint32_t value);
    // The wear state derived from the lead-off test of the oldest firmware's ECG samples.
    void handleEcgLeadOff(float sample);

private:
    friend struct LayoutDecoders<DataConverter, int>;
    using LeadOffHandler = void (DataConverter::*)(float);

    static constexpr int pressureValueCount = 5;

    void chooseFirmwareVariants();
    bool isAtLeast(const char* reference) const;

    // ECG layouts, chosen by processECGPackage. Below firmware 2.2.0 (data version 0) only
    // layout 1 arrives, and only it reads the legacy front end's scale.
    void ecgProcessVersion1(const uint8_t* data, int size, uint64_t timestamp);
    void ecgProcessVersion2(const uint8_t* data, int size, uint64_t timestamp);
    void ecgProcessVersion3(const uint8_t* data, int size, uint64_t timestamp);
    void ecgProcessVersion4(const uint8_t* data, int size, uint64_t timestamp);
    void ecgProcessVersion5(const uint8_t* data, int size, uint64_t timestamp);
    void ecgProcessVersion6(const uint8_t* data, int size, uint64_t timestamp);
    // Upsamples a packet of layouts 2 to 6 and delivers it, 2 ms apart from `base`.
    void upsampleEcg(const uint8_t* data, EcgPoints points, uint64_t base);

    // Respiration layouts, chosen by processRespirationPackage.
    void respirationProcessVersion1(const uint8_t* data, int size, uint64_t timestamp);
    void respirationProcessVersion2(const uint8_t* data, int size, uint64_t timestamp);
    void respirationProcessVersion3(const uint8_t* data, int size, uint64_t timestamp);
    void respirationProcessVersion4(const uint8_t* data, int size, uint64_t timestamp);
    // Filters a packet's respiration inputs and delivers the outputs, `spacing` ms apart.
    void filterRespiration(const float* inputs, int count, uint64_t timestamp, uint64_t spacing);
    void interpolateRespiration(const uint8_t* data, RespirationPoints points,
                                uint64_t timestamp);

    void setWearState(uint32_t state);
    void updateHeartRateWearState(uint8_t flags, bool& report);
    void reportBodyPosition(const Vector3& angles, uint64_t timestamp);

    Callbacks callbacks;
    SignalProcessor signalProcessor;
    void* context = nullptr;
    FirmwareVersion firmwareVersion;
    float lastQuaternion[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    bool newEcgScale = false;
    LayoutChoice layouts;
    LeadOffHandler leadOffHandler = &DataConverter::handleEcgLeadOff;
    PressureLeadOffDetector pressureLeadOffDetector;
    BodyPositionClassifier bodyPositionClassifier;
    uint32_t currentWearState = initialWearState;
    bool legacyFirmware = true;
    int32_t motionMode = 0;
    int32_t dataVersion = 8;
    int32_t heartRateFormat = 0;
    // The divisor of motion mode 1's accelerometer (4096 from firmware 2.2.0, else 1); modes 2
    // and 3, from 2.2.11, always count 4096 per g (PacketLayout::accelerationScale).
    double accelerometerScale = 1.0;
    uint8_t respirationRepeat = 1;
    uint8_t heartRateWearCounter = 0;
    float lastRespirationSample;
    RespirationRateGate respirationRateGate;
    float lastEcgSample = 0.0f;
    Vector3 lastAngles{-1.0f, -1.0f, -1.0f};
    int32_t temperatureFormat = 0;
};

}  // namespace Tenvik
