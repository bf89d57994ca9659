/* A Windows host built for Microsoft's ABI (clang-cl and lld-link, as cl and link build one)
   against the installed header and tenvik_sdk.lib. It has no C runtime of its own: it starts
   at host_main and writes through kernel32, so it needs nothing of Microsoft's that a Linux
   machine lacks. It creates an instance, registers callbacks with a context, feeds a battery
   value and sends a command, and checks what comes back through the DLL. */
#include <tenvik_sdk.h>

typedef void* HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void* data,
                                              unsigned long size, unsigned long* written,
                                              void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);
#define STD_OUTPUT_HANDLE ((unsigned long)-11)

/* What the callbacks received. */
struct Host {
    int batteryCalls;
    uint8_t batteryLevel;
    void* batteryContext;
    int sends;
    uint8_t sent[32];
    int sentLength;
    void* sendContext;
    int readies;
    void* readyContext;
};
static struct Host host;

static void write_text(const char* text) {
    unsigned long size = 0;
    unsigned long written;
    while (text[size] != '\0') {
        ++size;
    }
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, size, &written, 0);
}

static int failures;

static void check(int holds, const char* what) {
    if (!holds) {
        write_text("msvc host: FAILED: ");
        write_text(what);
        write_text("\n");
        ++failures;
    }
}

static void on_battery(void* context, uint8_t level) {
    ++host.batteryCalls;
    host.batteryLevel = level;
    host.batteryContext = context;
}

static void on_send(void* context, const uint8_t* data, int length) {
    int i;
    ++host.sends;
    host.sendContext = context;
    host.sentLength = length;
    for (i = 0; i < length && i < (int)sizeof host.sent; ++i) {
        host.sent[i] = data[i];
    }
}

static void on_ready(void* context) {
    ++host.readies;
    host.readyContext = context;
}

static int same_bytes(const uint8_t* a, const uint8_t* b, int length) {
    int i;
    for (i = 0; i < length; ++i) {
        if (a[i] != b[i]) {
            return 0;
        }
    }
    return 1;
}

void host_main(void) {
    /* Battery level in tenths, 300 LE: level 30. */
    static const uint8_t battery[3] = {0x2C, 0x01, 0x00};
    static const uint8_t command[3] = {'a', 'b', 'c'};
    /* Protocol 3: version 3, 0x0A, process data, total length 10 LE, pid 9 LE, payload. */
    static const uint8_t framed[10] = {0x03, 0x0A, 0x01, 0x0A, 0x00, 0x09, 0x00, 'a', 'b', 'c'};
    TenvikSDK* sdk = TenvikSDK_create("3.6.62", 6);

    check(sdk != 0, "TenvikSDK_create(\"3.6.62\") gave an instance");
    if (sdk == 0) {
        ExitProcess(1);
    }
    TenvikSDK_set_context(&host, sdk);
    TenvikSDK_init_callbacks(0, 0, 0, 0, 0, 0, on_battery, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0, sdk);
    TenvikSDK_set_ble_send_callback(on_send, sdk);
    TenvikSDK_set_ble_ready_callback(on_ready, sdk);

    TenvikSDK_process_battery_package(battery, 3, sdk);
    check(host.batteryCalls == 1, "one battery callback");
    check(host.batteryLevel == 30, "battery level 30");
    check(host.batteryContext == &host, "battery callback with the host's context");

    TenvikSDK_send(command, 3, 9, sdk);
    check(host.sends == 1, "one packet sent");
    check(host.sentLength == 10 && same_bytes(host.sent, framed, 10),
          "the command framed for protocol 3");
    check(host.sendContext == &host, "send callback with the host's context");
    check(host.readies == 1 && host.readyContext == &host, "one ready callback after it");

    TenvikSDK_destroy(sdk);
    if (failures == 0) {
        write_text("msvc host: battery, send and ready callbacks as expected\n");
    }
    ExitProcess(failures == 0 ? 0 : 1);
}
