// The backend in use: one per process, installed by the platform's start-up
// (or by a test) before any program code runs.
#include "backend/backend.h"
#include "backend/run_kind.h"

namespace platform {

namespace {

std::unique_ptr<Backend>& Installed() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

}  // namespace

Backend* TheBackend() { return Installed().get(); }

Screen* TheScreen() { return Installed() ? &Installed()->screen() : nullptr; }

namespace {
RunKind runKind = RunKind::headless;
}  // namespace

RunKind TheRunKind() { return runKind; }

void SetRunKind(RunKind kind) { runKind = kind; }

void InstallBackend(std::unique_ptr<Backend> backend) { Installed() = std::move(backend); }

}  // namespace platform
