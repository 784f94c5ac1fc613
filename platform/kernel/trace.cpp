// The platform's trace, recorded only while a test has started it.
#include "kernel/trace.h"

#include <memory>

namespace platform::trace {

namespace {

std::unique_ptr<Trace>& Recording() {
    static std::unique_ptr<Trace> trace;
    return trace;
}

}  // namespace

void Start() { Recording() = std::make_unique<Trace>(); }

void Stop() { Recording().reset(); }

Trace* Active() { return Recording().get(); }

}  // namespace platform::trace
