/*
 * Turns moments of play, advertising and settings into analytics events. A caller's arguments
 * become an AnalyticsParameters set under fixed keys, or the caller's own set passes through, and
 * one of the two SendEvent_Internal overloads hands the event to the SDK and then writes a debug
 * line. DictionaryToFirebaseParams sits between the two and turns the loosely typed values into
 * SDK parameters. Because it goes by the exact stored type, the type a caller puts into the set
 * decides whether the value arrives.
 */
#include "game/services/FirebaseManager.h"

#include <any>
#include <cstdint>

namespace tallowen {

void FirebaseManager::Awake() {
    BecomeInstance();
}

void FirebaseManager::OnDestroy() {
    LeaveInstance();
}

// Tests each value against four exact types, since std::any converts nothing. A set holding
// int64_t 3, true and a float 0.5f gives Integer 3 and Integer 1, plus one error line for the
// float. An empty set gives an empty vector.
std::vector<platform::AnalyticsParameter> FirebaseManager::DictionaryToFirebaseParams(
    const AnalyticsParameters& keyValues) {
    std::vector<platform::AnalyticsParameter> out;
    out.reserve(keyValues.size());
    for (auto& [key, value] : keyValues) {
        const std::type_info& t = value.type();
        // std::any_cast throws on a type mismatch, so each cast sits behind its own typeid test.
        // Casting to a const reference reads the string without an extra copy.
        if (value.has_value() && t == typeid(std::string)) {
            out.push_back(platform::AnalyticsParameter::Text(key, std::any_cast<const std::string&>(value)));
        } else if (value.has_value() && t == typeid(int64_t)) {
            out.push_back(platform::AnalyticsParameter::Integer(key, std::any_cast<int64_t>(value)));
        } else if (value.has_value() && t == typeid(double)) {
            out.push_back(platform::AnalyticsParameter::Double(key, std::any_cast<double>(value)));
        } else if (value.has_value() && t == typeid(bool)) {
            out.push_back(platform::AnalyticsParameter::Integer(key, std::any_cast<bool>(value) ? 1 : 0));
        } else {
            // The loop goes on after a rejected value, so the event is still sent with the
            // parameters that did convert.
            Debug::LogError("FirebaseManager: Unsupported type in the keyvalue pair");
        }
    }
    return out;
}

void FirebaseManager::SendEvent_Internal(const std::string& eventName) {
    platform::Analytics::LogEvent(eventName);
    Debug::Log("FirebaseManager: SendEvent_Internal " + eventName);
}

void FirebaseManager::SendEvent_Internal(const std::string& eventName,
                                         const AnalyticsParameters& parameters) {
    platform::Analytics::LogEvent(eventName, DictionaryToFirebaseParams(parameters));
    // This prints the set as it was before conversion, so a value seen here may have been left out
    // of the event itself.
    Debug::Log("FirebaseManager: SendEvent_Internal " + eventName + " " +
               DictionaryExtensionsClass::ToDebugString(parameters));
}

namespace {
// Builds a set with a single entry. The argument's own type is what std::any stores, so text must
// come in as std::string: a bare literal would be held as const char* and dropped during
// conversion.
AnalyticsParameters One(const char* key, std::any value) {
    AnalyticsParameters p;
    p.Set(key, std::move(value));
    return p;
}
}  // namespace

void FirebaseManager::SendEvent_LevelStart(bool botGame) {
    // The conditional yields a const char*, so the std::string around it is what lets the value
    // through.
    SendEvent_Internal("level_start", One("game_type", std::string(botGame ? "bot" : "2player")));
}
void FirebaseManager::SendEvent_LevelEnd(double levelTime) {
    SendEvent_Internal("level_end", One("level_time", levelTime));
}
void FirebaseManager::SendEvent_CustomizeClick() {
    SendEvent_Internal("customize_click");
}
void FirebaseManager::SendEvent_CustomizeCustom() {
    SendEvent_Internal("customize_custom");
}
void FirebaseManager::SendEvent_CustomizePreview(const std::string& variantType) {
    SendEvent_Internal("customize_preview", One("variant_type", variantType));
}
void FirebaseManager::SendEvent_CustomizeApply(const std::string& variantType,
                                               const std::string& variantName) {
    // Two keys are needed here, which One cannot hold, so the set is filled by hand.
    AnalyticsParameters p;
    p.Set("variant_type", variantType);
    p.Set("variant_name", variantName);
    SendEvent_Internal("customize_apply", p);
}
// The keys come from the caller unchanged, and so does the duty to store values in one of the
// convertible types. The same holds for the other events that take a whole set.
void FirebaseManager::SendEvent_AdNotAvailableToShow(const AnalyticsParameters& keyValues) {
    SendEvent_Internal("ad_not_available", keyValues);
}
void FirebaseManager::SendEvent_AdImpression(const AnalyticsParameters& keyValues) {
    SendEvent_Internal("ad_impression", keyValues);
}
void FirebaseManager::SendEvent_AdClicked(const AnalyticsParameters& keyValues) {
    SendEvent_Internal("ad_clicked", keyValues);
}
void FirebaseManager::SendEvent_AdFailure(const AnalyticsParameters& keyValues) {
    SendEvent_Internal("ad_failure", keyValues);
}
void FirebaseManager::SendEvent_ShowWelcome(const std::string& version) {
    SendEvent_Internal("show_welcome", One("version", version));
}
void FirebaseManager::SendEvent_ShowHowToPlay(const std::string& version) {
    SendEvent_Internal("show_howtoplay", One("version", version));
}
void FirebaseManager::SendEvent_ShowUpdateAvailable(const std::string& version) {
    SendEvent_Internal("show_update", One("version", version));
}
void FirebaseManager::SendEvent_NotificationPrompt(const std::string& source) {
    SendEvent_Internal("notification_prompt", One("source", source));
}
void FirebaseManager::SendEvent_NotificationEnabled() {
    SendEvent_Internal("notification_enabled");
}
void FirebaseManager::SendEvent_NotificationDisabled() {
    SendEvent_Internal("notification_disabled");
}
void FirebaseManager::SendEvent_AppReviewPrompt() {
    SendEvent_Internal("app_review_prompt");
}
void FirebaseManager::SendEvent_ShareFeedback() {
    SendEvent_Internal("share_feedback");
}
void FirebaseManager::SendEvent_ShareGamelink(const std::string& shareTarget) {
    SendEvent_Internal("share_gamelink", One("target", shareTarget));
}
void FirebaseManager::SendEvent_BootTimes(const AnalyticsParameters& keyValues) {
    SendEvent_Internal("boot_time", keyValues);
}

}  // namespace tallowen
