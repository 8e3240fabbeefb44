#pragma once
// OpenSSL, opened at run time rather than linked: loading and relocating libssl and libcrypto costs
// every start of the game about a millisecond, and only an https request needs them. Asio's TLS
// stream calls OpenSSL's functions by their own names, so OpenSsl.cpp defines each function it
// calls (with the types from OpenSSL's headers) as a call into the library, opened on first use.
#include <string>

namespace engine {

// Opens libssl (and with it libcrypto) on the first call and checks that every function the web
// client's TLS needs is there; later calls answer at once with the same result. False, with the
// reason in `why`, when the library is not installed or is too old. Call it before any TLS object
// is made.
bool LoadOpenSsl(std::string* why = nullptr);

}  // namespace engine
