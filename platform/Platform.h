#pragma once
// Stand-ins for the SDKs and services a phone would give the game. Each lives in its own file here.
namespace platform {
// The name the stand-in layer reports for itself in logs and diagnostics.
const char* Name();
}  // namespace platform
