#pragma once
// The in-game toasts: six templates, one per kind, and the object that carries NotificationManager
// with its launcher. A scene that wants toasts builds the object once, after its canvas.
#include "game/GameCommon.h"

namespace tallowen {

enum class ToastKind { Alert, Error, Help, Info, Success, Warning };

Prefab ToastTemplate(ToastKind kind);
GameObject* BuildNotificationManager();

}  // namespace tallowen
