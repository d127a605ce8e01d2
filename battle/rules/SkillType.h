#pragma once
// The number of a battle skill. It is also the index of the skill's row in the
// skill table, of its picture and of its entry in the two level arrays, so the
// values are fixed: 0-7 in this order.
#include <cstdint>
#include <string_view>

enum class SkillType : int32_t {
    GaoCengJianDie = 0,  // 高层间谍 high-level spy
    DiLeiXiaoDui = 1,    // 地雷小队 mine squad
    YiDaLiPao = 2,       // 意大利炮 field cannon
    ChenHuoDaJie = 3,    // 趁火打劫 looting
    MeiRenGongXin = 4,   // 美人攻心 charm attack
    ShaHuangZhaDan = 5,  // 沙皇炸弹 tsar bomb
    KongJunSiLing = 6,   // 空军司令 air-force commander
    ZhaoMingDan = 7,     // 照明弹 flare
};

inline constexpr int32_t SkillTypeCount = 8;

// The enumerator name, as diagnostic lines write it; empty outside 0-7.
constexpr std::string_view SkillTypeName(SkillType type) {
    switch (type) {
        case SkillType::GaoCengJianDie:
            return "GaoCengJianDie";
        case SkillType::DiLeiXiaoDui:
            return "DiLeiXiaoDui";
        case SkillType::YiDaLiPao:
            return "YiDaLiPao";
        case SkillType::ChenHuoDaJie:
            return "ChenHuoDaJie";
        case SkillType::MeiRenGongXin:
            return "MeiRenGongXin";
        case SkillType::ShaHuangZhaDan:
            return "ShaHuangZhaDan";
        case SkillType::KongJunSiLing:
            return "KongJunSiLing";
        case SkillType::ZhaoMingDan:
            return "ZhaoMingDan";
    }
    return {};
}
