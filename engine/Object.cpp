/*
 * Passes destruction requests on to World and defines Object's virtual destructor.
 */
#include "engine/Object.h"

#include "engine/World.h"

namespace engine {

Object::~Object() = default;

void Object::Destroy(Object* object, float delaySeconds) {
    World::QueueDestroy(object, delaySeconds);
}

}  // namespace engine
