#pragma once
// Piece kinds, sides and fight outcomes, with their enumerator names (used in
// log lines and model names).
#include <cstdint>

// Piece kind. 1 (GongBing) to 9 (SiLing) are ranked: a higher number beats a
// lower one. SkySiLing is defined but no piece of it is ever created.
enum class ChessID : std::int32_t {
    None = 0,
    GongBing = 1,
    PaiZhang = 2,
    LianZhang = 3,
    YingZhang = 4,
    TuanZhang = 5,
    LvZhang = 6,
    ShiZhang = 7,
    JunZhang = 8,
    SiLing = 9,
    JunQi = 10,
    DiLei = 11,
    ZhaDan = 12,
    SkySiLing = 13,
};

// Owner of a piece: Self is the player, Enemy the computer opponent.
enum class ChessSide : std::int32_t {
    None = 0,
    Self = 1,
    Enemy = 2,
};

// Fight outcome of one piece.
enum class ChessState : std::int32_t {
    None = 0,
    Die = 1,
    Live = 2,
};

// Match state, one value for the whole program (held by the board class).
// Start counts as playing but is never set.
enum class GameState : std::int32_t {
    None = 0,
    Ready = 1,
    Start = 2,
    Pause = 3,
    End = 4,
};

// Enumerator names ("GongBing", "Enemy", "Die", ...); "Invalid" for a value
// outside the enumeration.
constexpr const char* ToString(ChessID id) {
    switch (id) {
        case ChessID::None:
            return "None";
        case ChessID::GongBing:
            return "GongBing";
        case ChessID::PaiZhang:
            return "PaiZhang";
        case ChessID::LianZhang:
            return "LianZhang";
        case ChessID::YingZhang:
            return "YingZhang";
        case ChessID::TuanZhang:
            return "TuanZhang";
        case ChessID::LvZhang:
            return "LvZhang";
        case ChessID::ShiZhang:
            return "ShiZhang";
        case ChessID::JunZhang:
            return "JunZhang";
        case ChessID::SiLing:
            return "SiLing";
        case ChessID::JunQi:
            return "JunQi";
        case ChessID::DiLei:
            return "DiLei";
        case ChessID::ZhaDan:
            return "ZhaDan";
        case ChessID::SkySiLing:
            return "SkySiLing";
    }
    return "Invalid";
}

constexpr const char* ToString(ChessSide side) {
    switch (side) {
        case ChessSide::None:
            return "None";
        case ChessSide::Self:
            return "Self";
        case ChessSide::Enemy:
            return "Enemy";
    }
    return "Invalid";
}

constexpr const char* ToString(ChessState state) {
    switch (state) {
        case ChessState::None:
            return "None";
        case ChessState::Die:
            return "Die";
        case ChessState::Live:
            return "Live";
    }
    return "Invalid";
}

constexpr const char* ToString(GameState state) {
    switch (state) {
        case GameState::None:
            return "None";
        case GameState::Ready:
            return "Ready";
        case GameState::Start:
            return "Start";
        case GameState::Pause:
            return "Pause";
        case GameState::End:
            return "End";
    }
    return "Invalid";
}
