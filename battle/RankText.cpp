/*
 * Maps a piece kind to its fixed two-character Chinese rank with a plain switch and no state.
 */
#include "battle/RankText.h"

std::string PieceRankText(ChessID kind) {
    switch (kind) {
        case ChessID::SiLing:
            return "司令";
        case ChessID::JunZhang:
            return "军长";
        case ChessID::ShiZhang:
            return "师长";
        case ChessID::LvZhang:
            return "旅长";
        case ChessID::TuanZhang:
            return "团长";
        case ChessID::YingZhang:
            return "营长";
        case ChessID::LianZhang:
            return "连长";
        case ChessID::PaiZhang:
            return "排长";
        case ChessID::GongBing:
            return "工兵";
        case ChessID::DiLei:
            return "地雷";
        case ChessID::ZhaDan:
            return "炸弹";
        case ChessID::JunQi:
            return "军旗";
        // No error is raised here, so a kind added to ChessID shows no name until it gets its own
        // case.
        default:
            return "";
    }
}
