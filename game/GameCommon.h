#pragma once
// The game's classes live in namespace tallowen and use the engine's vocabulary unqualified.
#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Prefab.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "engine/Task.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace tallowen {
using namespace engine;
}
