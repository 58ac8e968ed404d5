#pragma once
// What a child that stopped making progress is doing, for a test's failure
// message: a start-up that hangs once in many runs under load leaves nothing
// to read afterwards.
#include <string>

namespace vx::test {

// Every thread's stack of the running process (through gdb, when it is
// installed and may attach), else each thread's name, state and kernel wait
// channel; a short note when the process is gone.
std::string ThreadStacks(int pid);

} // namespace vx::test
