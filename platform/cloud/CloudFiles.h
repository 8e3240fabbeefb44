#pragma once
// Small files the cloud clients keep in the data folder: written aside and renamed into place (a
// crash leaves the old file or the new one, never half of one), readable by the owner only.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace platform::cloud {

std::string DataFile(const std::string& name);
// False (with *why) when the file could not be written; the old one then stays.
bool WritePrivateFile(const std::string& path, const std::string& text, std::string* why);
bool WritePrivateJson(const std::string& path, const nlohmann::json& value, std::string* why);
// The file's JSON, or nothing when it is missing or unreadable (*why says which, empty when missing).
// A file that others may read is made owner-only first.
std::optional<nlohmann::json> ReadPrivateJson(const std::string& path, std::string* why);

}  // namespace platform::cloud
