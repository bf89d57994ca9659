/*
 * Turns the counts of callbacks raised during one library call (the Tally delta) into named reach
 * items, marked through FuzzReach when those counts match what the firmware's layout says a value
 * or chunk of that size should produce. afterValue judges one characteristic value and afterChunk
 * judges one notification chunk. Both return without marking when the firmware is not valid or
 * when the delta holds library calls made from inside a report. The ECG lead-off window is the
 * only state carried between calls; it lives in the instance's reports and is fed value by value.
 */
#include "ReachOracle.h"

#include <string>

#include "FuzzReach.h"

using namespace FuzzHost;

namespace {

void markIf(bool reached, const std::string& item) {
    if (reached) {
        FuzzReach::mark(item);
    }
}

// Appends the number to the prefix, so ("value.ecg.layout", 6) gives "value.ecg.layout6".
std::string layoutName(const char* prefix, int layout) {
    return std::string(prefix) + std::to_string(layout);
}

// The suffix keeps the live path (".live") apart from the collect path (".collect"); codes below
// the plank start are marked one item per code.
void motionEvents(const Tally& delta, const std::string& suffix) {
    markIf(delta.motionEvents[TENVIK_MOTION_EVENT_PLANK_START] > 0,
           "report.motion.plankStart" + suffix);
    markIf(delta.motionEvents[TENVIK_MOTION_EVENT_PLANK_END] > 0,
           "report.motion.plankEnd" + suffix);
    for (int code = 0; code < TENVIK_MOTION_EVENT_PLANK_START; ++code) {
        markIf(delta.motionEvents[code] > 0, layoutName("report.motion.event", code) + suffix);
    }
}

void pressureContacts(const Tally& delta, const std::string& suffix) {
    markIf(delta.pressureContacts[0] > 0, "report.pressureContact.confirmed" + suffix);
    markIf(delta.pressureLosses > 0, "report.pressureContact.lost" + suffix);
}

// Follows the samples of the ECG values that reach the lead-off test; a value during which
// the host fed more from inside a report leaves the window unknown.
void leadOffWindow(const FirmwareTraits& firmware, const uint8_t* value, int size,
                   const Tally& delta) {
    // Only a lead-off firmware with ECG layout 1 and 18-byte values feeds the window; any other
    // value leaves it as it was.
    if (!firmware.ecgLeadOffTest() || firmware.ecgLayout() != 1 ||
        size != static_cast<int>(LeadOffWindow::packetSize)) {
        return;
    }
    LeadOffWindow& window = instanceReports.leadOffWindow;
    // Samples fed from inside a report may have landed between this value's own samples, so the
    // window stops being known and this value is not written.
    if (delta.libraryCalls != 0) {
        window.forget();
        return;
    }
    // Marked when the mean sat at the limit after any of the value's six samples.
    markIf(window.write(value), "value.ecg.leadOffMeanAtLimit");
}

}  // namespace

void ReachOracle::afterValue(const FirmwareTraits& firmware, Characteristic which,
                             const uint8_t* value, int size, const Tally& delta) {
    if (!firmware.valid()) {
        return;
    }
    // The window is handled before the nested-call check below, because it must forget on exactly
    // those calls.
    if (which == EcgValue) {
        leadOffWindow(firmware, value, size, delta);
    }
    // A delta with nested calls also counts the callbacks of those calls, so its counts cannot be
    // laid to this value alone.
    if (delta.libraryCalls != 0) {
        return;
    }
    const uint32_t* calls = delta.calls;
    switch (which) {
        case BatteryValue:
            markIf(size == 1 && calls[Battery] == 1, "value.battery.1byte");
            markIf(size == 3 && calls[Battery] == 1, "value.battery.3byte");
            break;
        case EcgValue: {
            const int layout = firmware.ecgLayout();
            // For example, layout 1 expects 18 bytes and layout 6 expects 20, and the ECG reports
            // must number exactly ecgOutputs(layout).
            const int expected = layout == 1 ? 18 : 20;
            const bool accepted = size == expected &&
                                  calls[Ecg] == static_cast<uint32_t>(
                                                    FirmwareTraits::ecgOutputs(layout));
            markIf(accepted, layoutName("value.ecg.layout", layout));
            // Only layout 6 carries a wear byte inside the ECG value.
            markIf(accepted && layout == 6 && calls[WearState] > 0, "report.wearState.ecgByte");
            markIf(accepted && firmware.ecgLeadOffTest() && delta.wearChanges > 0,
                   "report.wearState.leadOffChange");
            break;
        }
        case RespirationValue: {
            const int layout = firmware.respirationLayout();
            const int repeat = firmware.respirationRepeat();
            // The first value of a stream may give a different count from later ones, so either
            // count is accepted.
            const auto later =
                static_cast<uint32_t>(FirmwareTraits::respirationOutputs(layout, repeat, false));
            const auto first =
                static_cast<uint32_t>(FirmwareTraits::respirationOutputs(layout, repeat, true));
            const bool accepted = size == (layout == 1 ? 18 : 20) &&
                                  (calls[Respiration] == later || calls[Respiration] == first);
            std::string name = layoutName("value.respiration.layout", layout);
            // Layout 1 is split further by its repeat: 4 gives ".fourfold", and any other repeat
            // gives ".once".
            if (layout == 1) {
                name += repeat == 4 ? ".fourfold" : ".once";
            }
            markIf(accepted, name);
            // A rate from layouts 1 and 2 is estimated by the library; from higher layouts it
            // comes in the packet.
            markIf(accepted && calls[RespirationRate] > 0,
                   layout <= 2 ? "report.respirationRate.estimated"
                               : "report.respirationRate.fromPacket");
            break;
        }
        case TemperatureValue:
            markIf(size == 4 && calls[Temperature] == 1,
                   layoutName("value.temperature.format", firmware.temperatureFormat()));
            break;
        case MotionValue: {
            const int mode = firmware.motionMode();
            // Mode 1 takes a 20-byte value with one quaternion and one accelerometer report; mode
            // 2 and above take 18 bytes with one accelerometer and both motion vectors.
            const bool accepted =
                (mode == 1 && size == 20 && calls[Quaternion] == 1 && calls[Accelerometer] == 1) ||
                (mode >= 2 && size == 18 && calls[Accelerometer] == 1 &&
                 calls[MotionVector2] == 1 && calls[MotionVector3] == 1);
            markIf(accepted, mode == 1 ? "value.motion.20byte" : "value.motion.18byte");
            if (accepted) {
                motionEvents(delta, ".live");
            }
            break;
        }
        case ActivityValue: markIf(size == 1 && calls[Activity] == 1, "value.activity"); break;
        case StepsValue: markIf(size == 4 && calls[Steps] == 1, "value.steps"); break;
        case OrientationValue: {
            const int mode = firmware.motionMode();
            markIf(mode == 1 && size == 6 && calls[Orientation] == 1, "value.orientation.6byte");
            markIf(mode >= 2 && size == 14 && calls[Orientation] == 1 && calls[Quaternion] == 1,
                   layoutName("value.orientation.14byte.mode", mode));
            break;
        }
        case HeartRateValue: {
            // Twenty bytes must give nine RR intervals and one heart rate.
            const bool reported = size == 20 && calls[Rr] == 9 && calls[HeartRate] == 1;
            markIf(reported && firmware.reportsHeartRate(),
                   layoutName("value.heartRate.format", firmware.heartRateFormat()));
            // Marked whether or not the firmware reports heart rate, but only for formats 0 and 1.
            markIf(size == 20 && firmware.heartRateFormat() < 2 && calls[WearState] > 0,
                   "report.wearState.heartRate");
            break;
        }
        case HealthThermometerValue:
            markIf(size == 5 && calls[Temperature] == 1, "value.healthThermometer");
            break;
        case SoundVolumeValue:
            markIf(size == 10 && calls[SoundVolume] == 5, "value.soundVolume");
            break;
        case NasalCannulaValue:
            // A 20-byte value with five pressure reports counts as accepted; contacts are then
            // judged on the live path.
            if (size == 20 && calls[Pressure] == 5) {
                FuzzReach::mark("value.nasalCannula");
                pressureContacts(delta, ".live");
            }
            break;
        default: break;
    }
}

void ReachOracle::afterChunk(const FirmwareTraits& firmware, const Tally& delta) {
    // The same guards as for values: nested calls or an invalid firmware leave the chunk unjudged.
    if (delta.libraryCalls != 0 || !firmware.valid()) {
        return;
    }
    const uint32_t* calls = delta.calls;
    // Legacy synchronisation and status-based synchronisation have different items, so only one of
    // the two branches is checked for a firmware.
    if (!firmware.statusBasedSync()) {
        // One legacy packet per message completes at most one record.
        const int ecg = firmware.legacySyncEcgLayout();
        // At least one record is needed, and the count must equal one record's outputs for the
        // legacy ECG layout.
        markIf(calls[PastEcg] > 0 &&
                   calls[PastEcg] == static_cast<uint32_t>(FirmwareTraits::ecgOutputs(ecg)),
               layoutName("legacySync.ecg.layout", ecg));
        const int respiration = firmware.legacySyncRespirationLayout();
        const auto later =
            static_cast<uint32_t>(FirmwareTraits::respirationOutputs(respiration, 4, false));
        const auto first =
            static_cast<uint32_t>(FirmwareTraits::respirationOutputs(respiration, 4, true));
        markIf(calls[PastRespiration] > 0 &&
                   (calls[PastRespiration] == later || calls[PastRespiration] == first),
               layoutName("legacySync.respiration.layout", respiration));
        markIf(calls[PastTemperature] > 0, "legacySync.temperature");
        // Each heart rate record carries nine RR intervals; for example, 2 heart rates with 18 RR
        // is marked and 2 with 17 is not.
        markIf(calls[PastHeartRate] > 0 && calls[PastRr] == 9 * calls[PastHeartRate],
               "legacySync.heartRate");
        markIf(calls[PastActivity] > 0, "legacySync.activity");
        markIf(calls[PastSteps] > 0, "legacySync.steps");
        markIf(calls[PastRespirationRate] > 0, "report.respirationRate.legacySync");
        markIf(delta.legacyRates > 0, "report.syncProgress.legacy");
        // Legacy states run from 0 to 4, while the status-based states below run from 0 to 3.
        for (int state = 0; state < 5; ++state) {
            markIf(delta.syncStates[state] > 0, layoutName("report.syncState.legacy", state));
        }
    } else {
        // Each past report from PastEcg through PastGps is marked under its own name.
        for (int report = PastEcg; report <= PastGps; ++report) {
            markIf(calls[report] > 0, std::string("sessionSync.") + reportNames[report]);
        }
        markIf(calls[PastRespirationRate] > 0, "report.respirationRate.sessionSync");
        markIf(delta.initialRates > 0, "report.syncProgress.initial");
        markIf(delta.measuredRates > 0, "report.syncProgress.measured");
        for (int state = 0; state < 4; ++state) {
            markIf(delta.syncStates[state] > 0, layoutName("report.syncState.status", state));
        }
    }
    // Recordings of the collect process reach the live callbacks.
    for (int report = Ecg; report <= Gps; ++report) {
        // User events are left out here because they are marked below for every source.
        if (report != UserEvent) {
            markIf(calls[report] > 0, std::string("collect.") + reportNames[report]);
        }
    }
    // User events come from the system process and from recordings alike.
    markIf(calls[UserEvent] > 0, "report.userEvent");
    // A system message of an unknown kind: dumped to the log, then handed on all the same.
    markIf(delta.unknownSystemKinds > 0, "payload.System.unknownKind");
    // Motion and pressure outcomes of a chunk are checked under both synchronisation schemes, with
    // the ".collect" suffix.
    motionEvents(delta, ".collect");
    pressureContacts(delta, ".collect");
}
