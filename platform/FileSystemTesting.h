#pragma once
// What tests drive the file layer with: a failure injected into every
// atomic replacement of a file (WriteFileAtomically) until it is cleared, at
// the step a full disk or a failing device would stop it. The program itself
// never calls this.
namespace vx::platform {

enum class AtomicWriteFault {
    None,
    ShortWrite, // half of the data reaches the temporary file, then the write fails
    Sync,       // the data is written, the sync fails
    Rename,     // written and synced, the rename over the old file fails
    NoSpace,    // the disk is full: nothing is written
    Slow,       // every step as usual, but the rename comes 300 ms after the sync: a slow disk
};

void SetAtomicWriteFault(AtomicWriteFault fault);

} // namespace vx::platform
