// The backend in use: one per process, installed by the platform's start-up
// (or by a test) before any program code runs.
#include "backend/backend.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

std::unique_ptr<Backend>& Installed() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

}  // namespace

Backend& CurrentBackend() {
    auto& backend = Installed();
    if (!backend) {
        // Only the platform calls this, and only after its start-up has
        // installed a backend; getting here is a fault in the platform.
        std::fputs("platform: no display backend is installed\n", stderr);
        std::abort();
    }
    return *backend;
}

bool HaveBackend() { return Installed() != nullptr; }

void InstallBackend(std::unique_ptr<Backend> backend) { Installed() = std::move(backend); }

}  // namespace platform
