/*
 * Manages the library instances the targets use. Instances are pooled by revision in
 * most-recently-used order, or created per input in fresh mode. A generation ends after
 * `generationLength` pooled inputs: it destroys every instance, resets the test clock and
 * truncates the history file. While a generation runs, each input is appended to that file as a
 * 4-byte little-endian length plus its bytes. replayHistory reads those records back and reruns
 * them in pooled mode, so generations line up as they did during fuzzing.
 */
#include "FuzzInstances.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzHost.h"
#include "TestClock.h"

namespace {

// The pool owns the instance until it is evicted, forgotten or destroyed when a generation ends.
struct Pooled {
    std::string revision;
    TenvikSDK* sdk;
};

// Kept instances, the most recently used last. Revisions beyond the capacity (hand-written
// revision texts of the host-simulator target) push out the least recently used. Destroyed
// when the program exits, before the leak check.
constexpr size_t poolCapacity = 32;

struct Pool {
    std::vector<Pooled> kept;
    ~Pool() {
        for (const Pooled& pooled : kept) {
            TenvikSDK_destroy(pooled.sdk);
        }
    }
};
// `pool` aliases this object's vector, so whatever is still pooled at exit is destroyed by its
// destructor.
Pool poolAtExit;
std::vector<Pooled>& pool = poolAtExit.kept;
// Pooled inputs since the generation began; fresh mode never counts.
uint32_t inputsInGeneration = 0;
// -1 when no history is kept.
int historyFile = -1;

bool isRegularFile(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// Loops because write may take only part of the buffer. On an error or zero it gives up silently.
void writeAll(int file, const void* bytes, size_t size) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t written = write(file, at, size);
        if (written <= 0) {
            return;
        }
        at += written;
        size -= static_cast<size_t>(written);
    }
}

}  // namespace

// A directory argument, such as a corpus, keeps pooling. Only a regular file or -runs switches to
// fresh mode.
void FuzzInstances::configure(int argc, char** argv) {
    bool fresh = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strncmp(argument, "-runs=", 6) == 0 ||
            (argument[0] != '-' && isRegularFile(argument))) {
            fresh = true;
        }
    }
    const char* forced = std::getenv("TENVIK_FUZZ_FRESH");
    if (forced != nullptr && std::strcmp(forced, "1") == 0) {
        fresh = true;
    }
    setFresh(fresh);
    const char* history = std::getenv("TENVIK_FUZZ_HISTORY");
    if (!fresh && history != nullptr && history[0] != '\0') {
        // The history is opened only in pooled mode and truncated on open.
        historyFile = open(history, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
}

// Ends the generation first, so instances kept under the old mode are destroyed and the clock
// restarts.
void FuzzInstances::setFresh(bool fresh) {
    endGeneration();
    freshInstances = fresh;
}

void FuzzInstances::beginInput(const uint8_t* data, size_t size) {
    if (freshInstances) {
        TenvikTest::TestClock::reset();
        return;
    }
    // With 500, inputs 1 to 500 share instances. The 501st ends the generation and counts as 1 of
    // the next.
    if (inputsInGeneration == generationLength) {
        endGeneration();
    }
    ++inputsInGeneration;
    if (historyFile >= 0) {
        const uint8_t length[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                   static_cast<uint8_t>(size >> 16),
                                   static_cast<uint8_t>(size >> 24)};
        writeAll(historyFile, length, sizeof length);
        writeAll(historyFile, data, size);
    }
}

// A hit moves to the back, the most recently used end. A pooled instance keeps its
// instanceReports; only a new one resets them.
TenvikSDK* FuzzInstances::acquire(const std::string& revision) {
    if (!freshInstances) {
        for (size_t i = 0; i < pool.size(); ++i) {
            if (pool[i].revision == revision) {
                Pooled found = pool[i];
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
                pool.push_back(found);
                return found.sdk;
            }
        }
    }
    TenvikSDK* sdk = TenvikSDK_create(revision.data(), static_cast<int>(revision.size()));
    if (sdk != nullptr) {
        FuzzHost::instanceReports = FuzzHost::InstanceReports{};
        if (!freshInstances) {
            if (pool.size() == poolCapacity) {
                // When the pool is full, the front, the least recently used, is evicted.
                TenvikSDK_destroy(pool.front().sdk);
                pool.erase(pool.begin());
            }
            pool.push_back({revision, sdk});
        }
    }
    return sdk;
}

void FuzzInstances::release(TenvikSDK* sdk) {
    if (freshInstances) {
        TenvikSDK_destroy(sdk);
    }
}

// Removes without destroying, since the input already did. An unknown pointer is ignored.
void FuzzInstances::forget(TenvikSDK* sdk) {
    for (size_t i = 0; i < pool.size(); ++i) {
        if (pool[i].sdk == sdk) {
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void FuzzInstances::endGeneration() {
    for (const Pooled& pooled : pool) {
        TenvikSDK_destroy(pooled.sdk);
    }
    pool.clear();
    inputsInGeneration = 0;
    TenvikTest::TestClock::reset();
    // Without the lseek, the file offset stays at the old end, and the next write would leave a
    // run of zero bytes before it.
    if (historyFile >= 0 && ftruncate(historyFile, 0) == 0) {
        lseek(historyFile, 0, SEEK_SET);
    }
}

long FuzzInstances::replayHistory(const char* path, int (*run)(const uint8_t*, size_t)) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    // Closed so that the replayed inputs are not recorded again into the history.
    if (historyFile >= 0) {
        close(historyFile);
        historyFile = -1;
    }
    setFresh(false);
    long inputs = 0;
    size_t at = 0;
    while (bytes.size() - at >= 4) {
        size_t size = 0;
        // Reads from byte 3 down, so the first byte ends lowest: 03 00 00 00 gives a size of 3.
        for (int i = 3; i >= 0; --i) {
            size = size << 8 | bytes[at + static_cast<size_t>(i)];
        }
        at += 4;
        // A partial trailing record ends the replay without running it.
        if (size > bytes.size() - at) {
            break;
        }
        // Each input in an allocation of exactly its size, as libFuzzer gives it.
        const std::vector<uint8_t> input(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        run(input.data(), input.size());
        at += size;
        ++inputs;
    }
    return inputs;
}
