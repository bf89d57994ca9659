// Hostile recorded sessions: the first byte is the signal count the carrier would give, the
// rest the serialized session, read and replayed by both kinds of session processor (with and
// without the motion analysis) with log lines on, so that every message is built.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzReach.h"
#include "FuzzSession.h"
#include "SilentSessionDelegate.h"
#include "session/ISessionProcessor.h"
#include "session/Session.h"
#include "session/SessionProcessor.h"

namespace {

// Drops every line unread; only the fact that a log callback is set matters here, and nothing
// checks the text.
void onLog(void*, int, const char*) {}

// Each distinct event value becomes its own reach point, so event 2 marks "session.motionEvent2".
// Only the online processor is given this callback, so the sync processor's events are never
// marked.
void onMotionEvent(void*, int event) {
    if (FuzzReach::enabled()) {
        FuzzReach::mark("session.motionEvent" + std::to_string(event));
    }
}

// Takes every sample as the silent delegate does and, for the reach check, records which
// operations the processor called.
class ReachingDelegate final : public Tenvik::ISessionProcessor {
public:
    // Every override passes its arguments unchanged to the SilentSessionDelegate operation of the
    // same name, after marking "session." plus the label given here, so an ECG sample marks
    // "session.ecg".
    void didReceiveEcg(float v, uint64_t t) override { take<&Silent::didReceiveEcg>("ecg", v, t); }
    void didReceiveRespiration(float v, uint64_t t) override {
        take<&Silent::didReceiveRespiration>("respiration", v, t);
    }
    void didReceiveSteps(uint64_t v, uint64_t t) override {
        take<&Silent::didReceiveSteps>("steps", v, t);
    }
    void didReceiveTemperature(float v, uint64_t t) override {
        take<&Silent::didReceiveTemperature>("temperature", v, t);
    }
    void didReceiveAccelerometer(float x, float y, float z, uint64_t t) override {
        take<&Silent::didReceiveAccelerometer>("accelerometer", x, y, z, t);
    }
    void didReceiveMotionVector2(float x, float y, float z, uint64_t t) override {
        take<&Silent::didReceiveMotionVector2>("motionVector2", x, y, z, t);
    }
    void didReceiveMotionVector3(float x, float y, float z, uint64_t t) override {
        take<&Silent::didReceiveMotionVector3>("motionVector3", x, y, z, t);
    }
    void didReceiveQuaternion(float a, float b, float c, float d, uint64_t t) override {
        take<&Silent::didReceiveQuaternion>("quaternion", a, b, c, d, t);
    }
    void didReceiveOrientation(float a, float b, float c, uint64_t t) override {
        take<&Silent::didReceiveOrientation>("orientation", a, b, c, t);
    }
    void didReceiveHeartRate(uint32_t v, uint64_t t) override {
        take<&Silent::didReceiveHeartRate>("heartRate", v, t);
    }
    void didReceiveRr(uint32_t v, uint64_t t) override { take<&Silent::didReceiveRr>("rr", v, t); }
    void didReceiveRespirationRate(uint32_t v, uint64_t t) override {
        take<&Silent::didReceiveRespirationRate>("respirationRate", v, t);
    }
    void didReceiveSoundVolume(uint16_t v, uint64_t t) override {
        take<&Silent::didReceiveSoundVolume>("soundVolume", v, t);
    }
    void didReceiveActivity(uint32_t v, uint64_t t) override {
        take<&Silent::didReceiveActivity>("activity", v, t);
    }
    void didReceivePressure(uint32_t v, uint64_t t) override {
        take<&Silent::didReceivePressure>("pressure", v, t);
    }
    void didReceiveUserEvent(uint64_t t) override {
        take<&Silent::didReceiveUserEvent>("userEvent", t);
    }
    void didReceiveBodyPosition(uint32_t v, uint64_t t) override {
        take<&Silent::didReceiveBodyPosition>("bodyPosition", v, t);
    }
    // Wear state carries no timestamp, so only the value is passed on.
    void didReceiveWearState(uint32_t v) override {
        take<&Silent::didReceiveWearState>("wearState", v);
    }
    // The contact value is part of the label, so each value the processor reports is a separate
    // reach point: -1 marks "session.pressureContact-1".
    void didReceivePressureLeadOff(int v) override {
        take<&Silent::didReceivePressureLeadOff>("pressureContact" + std::to_string(v), v);
    }
    void didReceiveSignal15(uint8_t v, uint64_t t) override {
        take<&Silent::didReceiveSignal15>("signal15", v, t);
    }
    void didReceiveEda(float v, uint64_t t) override { take<&Silent::didReceiveEda>("eda", v, t); }
    void didReceiveGps(float a, float b, float c, float d, float e, float f, uint64_t t) override {
        take<&Silent::didReceiveGps>("gps", a, b, c, d, e, f, t);
    }

private:
    using Silent = TenvikTest::SilentSessionDelegate;

    // The operation is a pointer to a Silent member, fixed at compile time. Values is deduced from
    // each call, so the delegate receives exactly the argument types the override got.
    template <auto operation, typename... Values>
    void take(const std::string& name, Values... values) {
        if (FuzzReach::enabled()) {
            // The "session." prefix matches the signal marks made by the session reader's fuzzer,
            // so both fuzzers name their reach points alike.
            FuzzReach::mark("session." + name);
        }
        (silent.*operation)(values...);
    }

    // Both processors report to this one delegate, so a single silent delegate takes the samples
    // of all three passes.
    Silent silent;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Input that sessionOf cannot read ends the run with 0, as it does for every other input.
    const std::optional<Tenvik::Session> session = FuzzSession::sessionOf(data, size, onLog);
    if (!session) {
        return 0;
    }

    ReachingDelegate delegate;
    // The two processors differ only in their second argument and in the label passed with each
    // pass.
    Tenvik::SessionProcessor online(&delegate, 0);
    Tenvik::SessionProcessor sync(&delegate, 1);
    online.setMotionEventCallback(onMotionEvent);
    online.sessionProcess(*session, "online");
    // The sync pass runs on its own instance, so it neither reads nor changes the state the first
    // online pass left.
    sync.sessionProcess(*session, "sync");
    // A second pass carries the activity, contact and motion state over.
    online.sessionProcess(*session, "online");
    // The run never fails here: problems show only through traps or sanitizer reports raised
    // during processing.
    return 0;
}
