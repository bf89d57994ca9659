/*
 * Handles system-channel messages: byte 0 is the kind, bytes 1 and 2 the PID read by loadLe16, and
 * byte 3 the signed process type. Creation, kill and user-event reports are logged and passed to
 * the system delegate; failures and unknown kinds are only logged. Every payload that passes the
 * size check then also reaches the general delegate, if one is set, as raw text under the name
 * "System".
 */
#include "processes/System.h"

#include <string_view>

#include "common/Log.h"
#include "common/ByteOrder.h"
#include "processes/ProcessManagerDelegate.h"
#include "processes/SystemDelegate.h"

namespace Tenvik {

namespace {

// Covers bytes 0 to 3, the highest index any field reader touches; shorter payloads are dropped
// before any field is read.
constexpr uint16_t MinimumMessageSize = 4;

uint16_t pidField(const uint8_t* message) { return loadLe16(message + 1); }
// The process type is a signed byte: 0x80 to 0xFF are the dynamic types -128 to -1.
ProcessID processIdField(const uint8_t* message) {
    return static_cast<ProcessID>(static_cast<int8_t>(message[3]));
}

// "ProcessID=5, PID=258", or "ProcessID=dynamic(-1, raw=255), PID=9" for a dynamic type.
void logReport(const char* prefix, const uint8_t* message) {
    const auto processId = static_cast<int32_t>(processIdField(message));
    if (processId < 0) {
        logLine(LogDebug, prefix, "ProcessID=dynamic(", processId,
                ", raw=", static_cast<unsigned>(message[3]), "), PID=", pidField(message));
    } else {
        logLine(LogDebug, prefix, "ProcessID=", processId, ", PID=", pidField(message));
    }
}

}  // namespace

System::System(SystemDelegate* delegateOfSystem) : systemDelegate(delegateOfSystem) {}

void System::process(const uint8_t* data, uint16_t size, uint64_t /*options*/) {
    if (data == nullptr || size < MinimumMessageSize) {
        logLine(LogWarning, "System::process - invalid payload (size=", size, ")");
        return;
    }
    // The bytes stay as they are during the reports: messages reach a process only through the
    // link, which holds back a chunk fed from inside a callback until this one is done.
    const uint8_t* bytes = data;
    switch (static_cast<SystemInformation>(bytes[0])) {
        case SystemInformation::createSuccess:
            reportCreated(bytes);
            break;
        case SystemInformation::createFailure:
            logLine(LogWarning, "SystemInformation::createFailure");
            break;
        case SystemInformation::killSuccess:
            reportKilled(bytes);
            break;
        case SystemInformation::killFailure:
            logLine(LogWarning, "SystemInformation::killFailure");
            break;
        case SystemInformation::userEvent:
            reportUserEvent(bytes, size);
            break;
        default:
            logUnknownKind(bytes, size);
            break;
    }
    // Runs after the kind's own handling, for every kind including unknown ones, and hands over
    // the full payload size rather than just the four header bytes.
    if (delegate != nullptr) {
        delegate->didReceivePayload("System",
                                    std::string_view(reinterpret_cast<const char*>(data), size));
    }
}

void System::reportCreated(const uint8_t* message) {
    const ProcessID processId = processIdField(message);
    const uint16_t createdPid = pidField(message);
    // PID 0 with the system process type is the system process itself; it gets its own log line
    // but is still passed to createProcess like any other creation.
    if (createdPid == 0 && processId == ProcessSystem) {
        logLine(LogDebug, "SystemInformation::createSuccess - system process confirmed (PID=0)");
    } else {
        logReport("SystemInformation::createSuccess - ", message);
    }
    systemDelegate->createProcess(processId, createdPid);
}

void System::reportKilled(const uint8_t* message) {
    logReport("SystemInformation::killSuccess - ", message);
    systemDelegate->killProcess(processIdField(message), pidField(message));
}

void System::reportUserEvent(const uint8_t* message, uint16_t size) {
    // The clock reads the device time from the whole message, so it receives the size as well as
    // the pointer.
    const uint64_t timestamp = eventClock.userEventTimestamp(message, size);
    logLine(LogDebug, "SystemInformation::userEvent - timestamp=", timestamp);
    systemDelegate->didReceiveUserEvent(timestamp);
}

// Logs the raw status byte, both fields and the full payload in hex, so an unrecognised kind can
// be inspected; nothing is passed on.
void System::logUnknownKind(const uint8_t* message, uint16_t size) {
    logLine(LogWarning, "SystemInformation::unknown status=", static_cast<unsigned>(message[0]),
            " (size=", size, ") pidField=", pidField(message),
            " processIdField=", static_cast<unsigned>(message[3]), " bytes=[",
            HexBytes{{message, size}}, "]");
}

}  // namespace Tenvik
