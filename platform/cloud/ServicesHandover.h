#pragma once
// A game started without a services address may be using the shared loopback services that another
// game on this machine runs (EmbeddedServices.h). When that game quits, its server goes with it. The
// hand-over takes its place: the shared services are looked for or started again (this game starts
// its own on the shared port, or finds the one another game started first), the cloud client moves
// there and signs in again, since the old session lived in the old server's store. Only ever for the
// shared loopback default: services the game was pointed at are never replaced. Main thread.
#include <functional>
#include <string>

#include "engine/Task.h"

namespace platform::cloud {

class ServicesHandover {
public:
    // This run uses the shared services at `shared`, which another process runs. `ensure` finds or
    // starts their replacement and gives its address (empty when none could start); it blocks, so it
    // runs on a thread of the hand-over's own.
    static void Allow(std::string shared, std::function<std::string()> ensure);
    // No more hand-overs; waits for the thread of one under way, whose waiters get false.
    static void Forbid();
    // The services in use are another process's shared services now: a hand-over could replace them.
    static bool Allowed();

    // When the shared services refuse connections (their server stopped), or answer but no longer
    // know the live session (another server took the port first), replaces them as above and tells
    // CloudServices' listeners. True once the client uses the new services (signed in there); false
    // when the shared services did not go (they answer, or fail some other way), no hand-over is
    // allowed, or it failed (logged). A call while one runs waits for that one. Never faults.
    static engine::Task<bool> TakeOverAsync();
};

}  // namespace platform::cloud
