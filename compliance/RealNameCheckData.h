#pragma once
// The identity-check protocol records: the request record the game encrypts
// into "json_data", and the verdict it decrypts from the answer. Shared by the
// game and by junqi-ops, so both sides speak the same lines.
#include <optional>
#include <string>
#include <string_view>

struct DeviceData {};

struct RealNameCheckData {
    int uid = 5000;
    std::string app_id;
    std::string channel = "douyin";
    std::string real_name;
    std::string id_card;
    int game_type = 2;
    std::string game_version = "1.0.0";
    DeviceData device_data;

    // One line of compact JSON, the members in this order, device_data as {}.
    // Text that is not UTF-8 is written with replacement characters.
    std::string ToJsonLine() const;
    // The record of a line as the service reads it; nothing when it is not a
    // JSON object with text app_id, real_name and id_card.
    static std::optional<RealNameCheckData> Read(std::string_view line);
};

struct CheckRealNameResult {
    int code = 0;
    std::string msg;
    int nonage = 0;

    static constexpr const char* kVerified = "认证成功";

    std::string ToJsonLine() const;
    // Nothing when it is not a JSON object with a text msg.
    static std::optional<CheckRealNameResult> Read(std::string_view line);
};
