#pragma once
// Short background jobs of the stand-in SDKs (a token request, a store query). Unlike detached
// threads they are joined when the program ends, before the main-thread queue they report to goes.
#include <functional>

namespace platform {
void RunInBackground(std::function<void()> job);
}  // namespace platform
