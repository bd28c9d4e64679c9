#pragma once

#include <functional>

// Runs the body in a child process that ends with _exit(body()), as a killed program ends: nothing
// of the program is cleaned up (the body's own locals are, unless it calls _exit itself). The exit
// code of the child, or -1 when it did not exit by itself.
int exitCodeInChild(const std::function<int()> &body);
