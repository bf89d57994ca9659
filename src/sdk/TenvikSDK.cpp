/*
 * Wires one device's components together from its firmware revision and carries traffic between
 * the host, the device link and the decoders. The host feeds link chunks to the UnifiedBLEManager,
 * whose four callbacks lead back here. Outgoing chunks and readiness go to the host's BLE
 * callbacks, and errors become a "system" payload. Packages go to the process manager by name on
 * link protocol 2, otherwise through receiveMessage, which routes to the process manager or
 * through a small legacy synchronisation state machine. Characteristic packages are stamped and
 * decoded by the data converter, and session samples return through the ISessionProcessor methods
 * to the host callbacks. Registration fans each host callback out to every component holding it,
 * so clearAllCallbacks and a deferred destroy can silence them all.
 */
#include "sdk/TenvikSDK.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/ByteConverters.h"
#include "common/Forward.h"
#include "common/Log.h"
#include "common/TimeUtils.h"
#include "link/UnifiedBLEManager.h"
#include "sync/SyncStatus.h"

namespace Tenvik {

// Members are still built even for invalid firmware, so the object stays usable as a delegate. Its
// sessionProcessor is initialised last to match its declaration, after everything its samples
// reach.
TenvikSDK::TenvikSDK(const FirmwareVersion& firmware)
    : dataConverter(firmware),
      receiver(this),
      processManager(this, sync),
      firmwareVersion(firmware),
      sessionProcessor(this, 0) {
    // With invalid firmware nothing below runs. No link is created, so linkProtocol returns 0,
    // processBLEChunk and sendPayload do nothing, routeToProcessManager stays 0, and the process
    // manager is left unconfigured.
    if (!firmware.valid) {
        logLine(LogError, "TenvikSDK::TenvikSDK: invalid firmware version, rejecting initialization");
        return;
    }
    // An empty text means the link is created without a firmware version (see
    // ensureUnifiedBLEManager).
    const std::string firmwareText = firmware.toString();
    configureLegacyFraming();
    // Fixed for the instance's lifetime; any nonzero value makes receiveMessage hand every message
    // to the process manager and skip the legacy path.
    routeToProcessManager = dataConverter.getProcessRouting();
    // The converter's user-event timestamp flag travels as 1 or 0.
    processManager.configure(static_cast<uint8_t>(dataConverter.getSyncHeaderSize()),
                             dataConverter.getPacketSize(), dataConverter.getDataVersion(),
                             firmware, dataConverter.hasUserEventTimestamp() ? 1 : 0,
                             dataConverter.getSyncMode(), dataConverter.getSessionFormat());
    sessionProcessor.setFirmwareVersion(firmware);
    // The link comes last because its package callback leads into the process manager, which must
    // already be configured.
    ensureUnifiedBLEManager(firmwareText);
}

// Defined here rather than in the header because the unique_ptr's deleter needs UnifiedBLEManager
// complete, and the header only forward-declares it.
TenvikSDK::~TenvikSDK() = default;

// The legacy Sender and Receiver carry no traffic, but take the header version, package size
// and sender mode that the firmware calls for.
void TenvikSDK::configureLegacyFraming() {
    const auto headerVersion = static_cast<uint8_t>(dataConverter.getLegacyProtocolVersion());
    const int packetSize = dataConverter.getPacketSize();
    sender.setProtocolVersion(headerVersion);
    receiver.setProtocolVersion(headerVersion);
    sender.setMaxPackageSize(packetSize);
    receiver.setCmdPackageSize(static_cast<uint32_t>(packetSize));
    sender.setMode(dataConverter.getSenderMode());
}

int TenvikSDK::getSessionFormat() const { return dataConverter.getSessionFormat(); }

// ---- Context and registration ------------------------------------------------------------

void TenvikSDK::setContext(void* hostContext) {
    // The same host pointer reaches every holder. Component callbacks receive it from their own
    // copy, so each holder must be set here.
    context = hostContext;
    sessionProcessor.setContext(hostContext);
    dataConverter.setContext(hostContext);
    // The motion detector keeps its own callback (see initCallbacks) and therefore its own
    // context.
    dataConverter.getSignalProcessor().motionDetector().setContext(hostContext);
    processManager.setContext(hostContext);
    // sendToHost and signalReadyToHost pass bleContext, not context; both always equal the last
    // value set here.
    bleContext = hostContext;
}

void TenvikSDK::requestDestroy() {
    // The flag is set before the callbacks are cleared, so the log scope is already silenced while
    // clearing runs, and endHostCall reports true once the outermost call returns.
    destroyRequested = true;
    clearAllCallbacks();
}

// Through the registration operations themselves, so that every holder a registration reaches
// is cleared too.
void TenvikSDK::clearAllCallbacks() {
    // An empty HostCallbacks also clears the motion detector's and the session processor's motion
    // callbacks and the process manager's user-event callback.
    initCallbacks(HostCallbacks{});
    initSynchronizationCallbacks(SynchronizationCallbacks{});
    setPayloadCallback(nullptr);
    setEdaCallback(nullptr);
    setGpsCallback(nullptr);
    setPastEdaCallback(nullptr);
    setPastGpsCallback(nullptr);
    // Afterwards any chunk the link tries to send is dropped with a warning in sendToHost.
    setBLESendCallback(nullptr);
    setBLEReadyCallback(nullptr);
}

void TenvikSDK::initCallbacks(const HostCallbacks& callbacks) {
    dataConverter.setHostCallbacks(callbacks);
    // The motion event callback has two holders: the live motion detector and the session
    // processor replaying sessions. Both must be set to keep them in step.
    dataConverter.getSignalProcessor().motionDetector().setEventCallback(
        callbacks.motionEventCallback);
    sessionProcessor.setMotionEventCallback(callbacks.motionEventCallback);
    // didReceiveUserEvent also goes through the process manager, so this one registration covers
    // both roads.
    processManager.setUserEventCallback(callbacks.userEventCallback);
}

// Nine of them reach the synchronisation process through the process manager, the others
// directly; each is stored where both transfer modes read it.
void TenvikSDK::initSynchronizationCallbacks(const SynchronizationCallbacks& callbacks) {
    // The legacy start and count handlers read the state and progress callbacks back from the
    // synchronisation receiver, not from this object.
    processManager.setSyncStateCallback(callbacks.syncStateCallback);
    processManager.setSyncProgressCallback(callbacks.syncProgressCallback);
    processManager.setPastEcgCallback(callbacks.pastEcgCallback);
    processManager.setPastRespirationCallback(callbacks.pastRespirationCallback);
    processManager.setPastTemperatureCallback(callbacks.pastTemperatureCallback);
    processManager.setPastHeartRateCallback(callbacks.pastHeartRateCallback);
    sync.setPastRrCallback(callbacks.pastRrCallback);
    processManager.setPastActivityCallback(callbacks.pastActivityCallback);
    processManager.setPastRespirationRateCallback(callbacks.pastRespirationRateCallback);
    processManager.setPastStepsCallback(callbacks.pastStepsCallback);
    sync.setPastUserEventCallback(callbacks.pastUserEventCallback);
    sync.setPastSoundVolumeCallback(callbacks.pastSoundVolumeCallback);
    sync.setPastPressureCallback(callbacks.pastPressureCallback);
    sync.setPastAccelerometerCallback(callbacks.pastAccelerometerCallback);
    sync.setPastMotionVector2Callback(callbacks.pastMotionVector2Callback);
    sync.setPastQuaternionCallback(callbacks.pastQuaternionCallback);
    sync.setPastOrientationCallback(callbacks.pastOrientationCallback);
    sync.setPastMotionVector3Callback(callbacks.pastMotionVector3Callback);
    sync.setPastBodyPositionCallback(callbacks.pastBodyPositionCallback);
    sync.setPastSignal15Callback(callbacks.pastSignal15Callback);
}

void TenvikSDK::setPayloadCallback(TenvikSDK_PayloadCallback callback) {
    processManager.setPayloadCallback(callback);
}

void TenvikSDK::setEdaCallback(TenvikSDK_TimedFloatCallback callback) {
    dataConverter.setEdaCallback(callback);
}

void TenvikSDK::setGpsCallback(TenvikSDK_TimedGpsCallback callback) {
    dataConverter.setGpsCallback(callback);
}

void TenvikSDK::setPastEdaCallback(TenvikSDK_TimedFloatCallback callback) {
    sync.setPastEdaCallback(callback);
}

void TenvikSDK::setPastGpsCallback(TenvikSDK_TimedGpsCallback callback) {
    sync.setPastGpsCallback(callback);
}

void TenvikSDK::setBLESendCallback(TenvikSDK_BleSendCallback callback) {
    // Stored here in any case; with no link (invalid firmware) nothing reads it.
    bleSendCallback = callback;
    if (unifiedBLEManager) {
        configureUnifiedBLEManagerCallbacks();
    }
}

void TenvikSDK::setBLEReadyCallback(TenvikSDK_BleReadyCallback callback) {
    bleReadyCallback = callback;
    if (unifiedBLEManager) {
        configureUnifiedBLEManagerCallbacks();
    }
}

// ---- Device link ---------------------------------------------------------------------------

void TenvikSDK::ensureUnifiedBLEManager(const std::string& firmwareText) {
    // Creates the link at most once; later calls only rewire its callbacks. The constructor
    // argument 0 is passed as given.
    if (!unifiedBLEManager) {
        unifiedBLEManager = std::make_unique<UnifiedBLEManager>(0);
        if (!firmwareText.empty()) {
            unifiedBLEManager->setFirmwareVersion(firmwareText);
        }
    }
    configureUnifiedBLEManagerCallbacks();
}

void TenvikSDK::configureUnifiedBLEManagerCallbacks() {
    // Without a link there is nothing to wire; the stored host callbacks stay in place.
    if (!unifiedBLEManager) {
        return;
    }
    // Each callable reads the host's callbacks and context when it runs, so a host that
    // replaces them sees the change from the next packet on.
    unifiedBLEManager->setCallbacks(
        [this](const uint8_t* data, int length) { sendToHost(data, length); },
        [this]() { signalReadyToHost(); },
        [this](const std::vector<uint8_t>& payload, uint16_t pid, uint64_t options,
               DataType type) { handleUnifiedBLEPackage(payload, pid, options, type); },
        [this](std::string_view message) { handleUnifiedBLEError(message); });
}

void TenvikSDK::sendToHost(const uint8_t* data, int length) {
    // A null host callback drops the chunk rather than holding it back.
    if (bleSendCallback == nullptr) {
        logLine(LogWarning, "UnifiedBLEManager attempted to send chunk but BLE send callback is null");
        return;
    }
    // The host receives the context from setContext, not the one given at registration.
    bleSendCallback(bleContext, data, length);
}

void TenvikSDK::signalReadyToHost() {
    // Readiness without a registered callback is silently ignored.
    if (bleReadyCallback != nullptr) {
        bleReadyCallback(bleContext);
    }
}

int TenvikSDK::linkProtocol() const {
    // 0 when no link exists; the value 2 selects the named-process path in handleUnifiedBLEPackage
    // and the text-command queueing in sendPayload.
    return unifiedBLEManager ? unifiedBLEManager->getProtocolVersion() : 0;
}

void TenvikSDK::processBLEChunk(const uint8_t* data, int size) {
    // Without a link the chunk is discarded with no log line.
    if (unifiedBLEManager) {
        unifiedBLEManager->processChunk(data, size);
    }
}

void TenvikSDK::sendPayload(const uint8_t* data, int size, int pid) {
    if (!unifiedBLEManager) {
        return;
    }
    // A negative pid becomes 0. The uint16_t cast below keeps pids above 65535 modulo 65536, so
    // 70000 goes out as 4464.
    if (pid < 0) {
        pid = 0;
    }
    const auto wirePid = static_cast<uint16_t>(pid);
    // A text command needs valid firmware of major revision 1 to 3 and pid 0. For example, major 2
    // with pid 0 qualifies, while major 4 or pid 5 does not. The result also picks the last
    // argument of sendBytes: 0 for text, 1 otherwise.
    const bool textCommand = firmwareVersion.valid && firmwareVersion.major() >= 1 &&
                             firmwareVersion.major() <= 3 && wirePid == 0;
    // The size is judged before a byte of the command is read: a command that the link will
    // refuse is neither scanned nor queued, so no later answer is named after it.
    if (textCommand && linkProtocol() == 2 && unifiedBLEManager->payloadFits(data, size)) {
        queueTextCommand(data, size);
    }
    // The name is queued before the bytes go out, so it is already waiting when the reply's
    // ProcessData package pops it.
    if (!unifiedBLEManager->sendBytes(data, size, wirePid, textCommand ? 0 : 1)) {
        logLine(LogWarning, "sendPayload: UnifiedBLEManager rejected payload (may be awaiting ACK)");
    }
}

void TenvikSDK::queueTextCommand(const uint8_t* data, int size) {
    if (data == nullptr || size <= 0) {
        return;
    }
    const auto* text = reinterpret_cast<const char*>(data);
    // The command ends at the first zero byte or at size, whichever comes first. Nothing past size
    // is read.
    const auto* terminator = static_cast<const char*>(std::memchr(text, 0, static_cast<size_t>(size)));
    std::string_view command(text, terminator != nullptr ? static_cast<size_t>(terminator - text)
                                                         : static_cast<size_t>(size));
    // An empty or all-whitespace command queues nothing.
    constexpr std::string_view whiteSpace = " \t\n\v\f\r";
    const size_t first = command.find_first_not_of(whiteSpace);
    if (first == std::string_view::npos) {
        return;
    }
    // find_last_not_of cannot be npos here because first found a non-space character. "  Sync
    // Start\n" becomes "Sync Start".
    command = command.substr(first, command.find_last_not_of(whiteSpace) - first + 1);
    // Only ASCII A to Z are lowered, so "Sync Start" is queued as "sync start" and other bytes
    // pass unchanged.
    std::string lowered(command);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    processManager.pushPendingProcess(lowered);
}

void TenvikSDK::handleUnifiedBLEPackage(const std::vector<uint8_t>& payload, uint16_t pid,
                                        uint64_t options, DataType type) {
    // Messages carry a 16-bit size onwards.
    const auto size = static_cast<uint16_t>(payload.size());
    // Any link protocol but 2, including 0, goes the message path with the package's options.
    if (linkProtocol() != 2) {
        receiveMessage(reinterpret_cast<const char*>(payload.data()), size, pid, options);
        return;
    }
    if (payload.empty()) {
        logLine(LogWarning, "handleUnifiedBLEPackage(V2): empty payload received");
        return;
    }
    // Packages that are not ProcessData, and ProcessData with no queued name, are delivered to the
    // "system" process.
    std::string name = "system";
    // Each ProcessData package consumes one queued name, so names and replies pair up in the order
    // popPendingProcessName returns them.
    if (type == ProcessData) {
        name = processManager.popPendingProcessName();
        if (name.empty()) {
            name = "system";
        }
    }
    processManager.deliverPayload(name, payload.data(), size);
}

// The payload is built on the stack: a faulty device can make every chunk a link error, and a
// host may send again and again where the link refuses.
void TenvikSDK::handleUnifiedBLEError(std::string_view message) {
    logLine(LogWarning, "UnifiedBLEManager error: ", message);
    constexpr std::string_view prefix = "BLE_ERROR: ";
    // The buffer holds the 11-byte prefix plus at most LongestErrorText bytes. No terminating zero
    // is written because the length travels with the data.
    char text[prefix.size() + UnifiedBLEManager::LongestErrorText];
    char* end = std::copy(prefix.begin(), prefix.end(), text);
    // The link's texts fit its stated room; the bound only keeps the copy inside the buffer.
    const size_t kept = std::min(message.size(), UnifiedBLEManager::LongestErrorText);
    end = std::copy_n(message.begin(), kept, end);
    // "timeout" is delivered as "BLE_ERROR: timeout", 18 bytes.
    processManager.didReceivePayload("system", {text, static_cast<size_t>(end - text)});
}

void TenvikSDK::receiveMessage(const char* data, uint16_t size, uint16_t pid,
                               uint64_t options) {
    // On this route the legacy state machine is never consulted, and "RECEIVED" texts reach the
    // process manager too.
    if (routeToProcessManager != 0) {
        processManager.process(reinterpret_cast<const uint8_t*>(data), size, pid, options);
        return;
    }
    // Acknowledgements are dropped in every legacy state. The comparison stops at the first zero
    // byte, so "RECEIVED" followed by zero and other bytes is dropped as well.
    if (legacyMessageText(data, size) == "RECEIVED") {
        return;
    }
    // While idle every other message is discarded.
    switch (legacySyncState) {
        case legacySyncTransfer:
            sync.process(reinterpret_cast<const uint8_t*>(data), size, options);
            return;
        case legacySyncAwaitingStart:
            handleLegacyStartReply(reinterpret_cast<const uint8_t*>(data), size);
            return;
        case legacySyncAwaitingCount: handleLegacyCountReply(data, size); return;
        default: return;  // idle
    }
}

// The message as text: up to its first zero byte, never beyond its size.
std::string_view TenvikSDK::legacyMessageText(const char* data, uint16_t size) {
    // The view points into data and is valid only as long as the caller's buffer.
    if (data == nullptr || size == 0) {
        return {};
    }
    const auto* end = static_cast<const char*>(std::memchr(data, 0, size));
    return {data, end != nullptr ? static_cast<size_t>(end - data) : size};
}

// Only these two commands move the legacy path away from idle; nothing sends them today.
void TenvikSDK::checkLegacySyncCommand(const std::string& command) {
    // A command seen while a reply or transfer is pending leaves the state as it is.
    if (legacySyncState != legacySyncIdle) {
        return;
    }
    // The match is exact and case-sensitive: "sync start " with a trailing space leaves the path
    // idle.
    if (command == "sync start") {
        legacySyncState = legacySyncAwaitingStart;
    } else if (command == "sync count") {
        legacySyncState = legacySyncAwaitingCount;
    }
}

namespace {

// What the host hears when the device answers a start with anything but "start".
constexpr int legacyStartRefusedState = 3;

}  // namespace

// The device answers a start with a "start" header: the transfer begins. Anything else ends
// the attempt. A reply too short to hold a header is refused and the path keeps waiting.
void TenvikSDK::handleLegacyStartReply(const uint8_t* data, uint16_t size) {
    // The state is not changed here, so the path keeps waiting for a start reply.
    if (data == nullptr || size < SyncReceiver::headerLayoutSize) {
        logLine(LogWarning,
                "TenvikSDK::handleLegacyStartReply: reply shorter than a sync header, size = ",
                size);
        return;
    }
    SyncHeader header;
    SyncReceiver::parseHeader(header, data);
    const TenvikSDK_IntCallback reportState = sync.getReceiver().getSyncStateCallback();
    // The host hears SyncStateStarted before the state becomes transfer; from then on every
    // message goes to the synchronisation process.
    if (SyncReceiver::classifyHeader(header) == SyncStatusStart) {
        if (reportState != nullptr) {
            reportState(context, SyncStateStarted);
        }
        legacySyncState = legacySyncTransfer;
        return;
    }
    // Back to idle before the host is told, so a refused start needs a new "sync start" to try
    // again.
    legacySyncState = legacySyncIdle;
    if (reportState != nullptr) {
        reportState(context, legacyStartRefusedState);
    }
}

// The device answers a count request with a text whose first number counts bytes; the host
// hears thousands of them.
void TenvikSDK::handleLegacyCountReply(const char* data, uint16_t size) {
    // Returning to idle happens first, even when no progress callback is registered, so one reply
    // ends the request.
    legacySyncState = legacySyncIdle;
    const TenvikSDK_ProgressCallback reportProgress = sync.getReceiver().getSyncProgressCallback();
    if (reportProgress == nullptr) {
        return;
    }
    const std::string text(legacyMessageText(data, size));
    const int count = parseLeadingInteger(text.c_str());
    // Integer division by 1000: a reply "123456 bytes" reports 123, with -1.0f as the second
    // value.
    reportProgress(context, static_cast<uint32_t>(count) / 1000u, -1.0f);
}

void TenvikSDK::receiveMessage(const char* data, uint32_t length, uint16_t pid) {
    // A length of 70000 is clamped to 65535. The message goes on with options 0.
    const uint32_t limited = length < 65535u ? length : 65535u;
    receiveMessage(data, static_cast<uint16_t>(limited), pid, uint64_t{0});
}

void TenvikSDK::didReceiveSession(const Session& session) {
    // Every session from this path is processed under the name "online".
    sessionProcessor.sessionProcess(session, "online");
}

// ---- Characteristic values ------------------------------------------------------------------

void TenvikSDK::processECGPackage(const uint8_t* data, int size) {
    // Each characteristic package is stamped with nowMs() at the call, not with a time carried in
    // the package.
    dataConverter.processECGPackage(data, size, nowMs());
}
void TenvikSDK::processRespirationPackage(const uint8_t* data, int size) {
    dataConverter.processRespirationPackage(data, size, nowMs());
}
void TenvikSDK::processTemperaturePackage(const uint8_t* data, int size) {
    dataConverter.processTemperaturePackage(data, size, nowMs());
}
void TenvikSDK::processMotionPackage(const uint8_t* data, int size) {
    dataConverter.processMotionPackage(data, size, nowMs());
}
void TenvikSDK::processBatteryPackage(const uint8_t* data, int size) {
    // The battery package is the only one decoded without a timestamp.
    dataConverter.processBatteryPackage(data, size);
}
void TenvikSDK::processActivityPackage(const uint8_t* data, int size) {
    dataConverter.processActivityPackage(data, size, nowMs());
}
void TenvikSDK::processStepsPackage(const uint8_t* data, int size) {
    dataConverter.processStepsPackage(data, size, nowMs());
}
void TenvikSDK::processOrientationPackage(const uint8_t* data, int size) {
    dataConverter.processOrientationPackage(data, size, nowMs());
}
void TenvikSDK::processHeartRatePackage(const uint8_t* data, int size) {
    dataConverter.processHeartRatePackage(data, size, nowMs());
}
void TenvikSDK::processHealthThermometerPackage(const uint8_t* data, int size) {
    dataConverter.processHealthThermometerPackage(data, size, nowMs());
}
void TenvikSDK::processSoundVolumePackage(const uint8_t* data, int size) {
    dataConverter.processSoundVolumePackage(data, size, nowMs());
}
void TenvikSDK::processNasalCannulaPackage(const uint8_t* data, int size) {
    dataConverter.processNasalCannulaPackage(data, size, nowMs());
}

// ---- Session samples to the host callbacks -----------------------------------------------------

void TenvikSDK::didReceiveEcg(float sample, uint64_t timestamp) {
    // forward takes the timestamp before the values, while these methods take it last.
    forward(dataCallbacks().ecgCallback, context, timestamp, sample);
}
void TenvikSDK::didReceiveRespiration(float sample, uint64_t timestamp) {
    forward(dataCallbacks().respirationCallback, context, timestamp, sample);
}
void TenvikSDK::didReceiveSteps(uint64_t steps, uint64_t timestamp) {
    forward(dataCallbacks().stepsCallback, context, timestamp, steps);
}
void TenvikSDK::didReceiveTemperature(float temperature, uint64_t timestamp) {
    forward(dataCallbacks().temperatureCallback, context, timestamp, temperature);
}
void TenvikSDK::didReceiveAccelerometer(float x, float y, float z, uint64_t timestamp) {
    forward(dataCallbacks().accelerometerCallback, context, timestamp, x, y, z);
}
void TenvikSDK::didReceiveMotionVector2(float x, float y, float z, uint64_t timestamp) {
    forward(dataCallbacks().motionVector2Callback, context, timestamp, x, y, z);
}
void TenvikSDK::didReceiveMotionVector3(float x, float y, float z, uint64_t timestamp) {
    forward(dataCallbacks().motionVector3Callback, context, timestamp, x, y, z);
}
void TenvikSDK::didReceiveQuaternion(float q0, float q1, float q2, float q3,
                                     uint64_t timestamp) {
    forward(dataCallbacks().quaternionCallback, context, timestamp, q0, q1, q2, q3);
}
void TenvikSDK::didReceiveOrientation(float angle0, float angle1, float angle2,
                                      uint64_t timestamp) {
    forward(dataCallbacks().orientationCallback, context, timestamp, angle0, angle1, angle2);
}
void TenvikSDK::didReceiveHeartRate(uint32_t beatsPerMinute, uint64_t timestamp) {
    forward(dataCallbacks().heartRateCallback, context, timestamp, beatsPerMinute);
}
void TenvikSDK::didReceiveRr(uint32_t interval, uint64_t timestamp) {
    forward(dataCallbacks().rrCallback, context, timestamp, interval);
}
void TenvikSDK::didReceiveRespirationRate(uint32_t rate, uint64_t timestamp) {
    forward(dataCallbacks().respirationRateCallback, context, timestamp, rate);
}
void TenvikSDK::didReceiveSoundVolume(uint16_t value, uint64_t timestamp) {
    forward(dataCallbacks().soundVolumeCallback, context, timestamp, value);
}
void TenvikSDK::didReceiveActivity(uint32_t activity, uint64_t timestamp) {
    forward(dataCallbacks().activityCallback, context, timestamp, activity);
}
void TenvikSDK::didReceivePressure(uint32_t value, uint64_t timestamp) {
    forward(dataCallbacks().pressureCallback, context, timestamp, value);
}
// One registration for both roads: user events of the system process and of a session.
void TenvikSDK::didReceiveUserEvent(uint64_t eventTime) {
    processManager.didReceiveUserEvent(eventTime);
}
void TenvikSDK::didReceiveBodyPosition(uint32_t bodyPosition, uint64_t timestamp) {
    forward(dataCallbacks().bodyPositionCallback, context, timestamp, bodyPosition);
}
// Only a listening host has its wear state recorded; the converter reports changes alone.
void TenvikSDK::didReceiveWearState(uint32_t state) {
    // The state is parsed only when a host listens; otherwise it is not recorded at all.
    if (dataCallbacks().wearStateCallback != nullptr) {
        dataConverter.parseWearState(state);
    }
}
void TenvikSDK::didReceivePressureLeadOff(int state) {
    // Called directly, with no timestamp, and only after the null check.
    if (dataCallbacks().pressureLeadOffCallback != nullptr) {
        dataCallbacks().pressureLeadOffCallback(context, state);
    }
}
void TenvikSDK::didReceiveSignal15(uint8_t value, uint64_t timestamp) {
    forward(dataCallbacks().signal15Callback, context, timestamp, value);
}
void TenvikSDK::didReceiveEda(float value, uint64_t timestamp) {
    forward(dataCallbacks().edaCallback, context, timestamp, value);
}
void TenvikSDK::didReceiveGps(float v0, float v1, float v2, float v3, float v4, float v5,
                              uint64_t timestamp) {
    forward(dataCallbacks().gpsCallback, context, timestamp, v0, v1, v2, v3, v4, v5);
}

}  // namespace Tenvik
