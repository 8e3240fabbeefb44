#pragma once
// The application events of the event bus. The numbers are fixed: other code stores and compares them.
#include <cstdint>
#include <iterator>
#include <string>

namespace tallowen {

enum class TriggerEventType : int32_t {
    SIGNIN_SUCCESS = 0,
    SIGNIN_FAILURE = 1,
    CONFIG_LOADED = 2,
    FIREBASE_INITIALIZED = 3,
    GAME_INIT = 4,
    GAME_LOADED = 5,
    GAME_UNLOAD = 6,
    GAME_UPDATE = 7,
    MAIN_MENU = 8,
    GOTO_MENU = 9,
    START_GAME = 10,
    PAUSE_GAME = 11,
    RESUME_GAME = 12,
    RESTART_GAME = 13,
    END_GAME_HALT = 14,
    END_GAME_SUCCESS = 15,
    END_APP = 16,
    MATCHED_CURRECT_PIECE = 17,
    MATCHED_WRONG_PIECE = 18,
    LOGIN_GOOGLE = 19,
    LOGOUT_GOOGLE = 20,
    INIT_NOSIGNIN = 21,
    NETWORK_INIT_HOST = 22,
    NETWORK_INIT_CLIENT = 23,
};

// The kind's name as declared ("GOTO_MENU"); a number outside the list is written as its number.
inline std::string ToString(TriggerEventType type) {
    static const char* const names[] = {
        "SIGNIN_SUCCESS",
        "SIGNIN_FAILURE",
        "CONFIG_LOADED",
        "FIREBASE_INITIALIZED",
        "GAME_INIT",
        "GAME_LOADED",
        "GAME_UNLOAD",
        "GAME_UPDATE",
        "MAIN_MENU",
        "GOTO_MENU",
        "START_GAME",
        "PAUSE_GAME",
        "RESUME_GAME",
        "RESTART_GAME",
        "END_GAME_HALT",
        "END_GAME_SUCCESS",
        "END_APP",
        "MATCHED_CURRECT_PIECE",
        "MATCHED_WRONG_PIECE",
        "LOGIN_GOOGLE",
        "LOGOUT_GOOGLE",
        "INIT_NOSIGNIN",
        "NETWORK_INIT_HOST",
        "NETWORK_INIT_CLIENT",
    };
    static_assert(std::size(names) == static_cast<size_t>(TriggerEventType::NETWORK_INIT_CLIENT) + 1);
    auto i = static_cast<int32_t>(type);
    if (i >= 0 && i < static_cast<int32_t>(std::size(names))) return names[i];
    return std::to_string(i);
}

}  // namespace tallowen
