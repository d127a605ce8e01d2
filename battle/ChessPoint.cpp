/*
 * Keeps a point's neighbours in a small vector; Set searches before it appends, so no direction
 * gets two entries.
 */
#include "battle/ChessPoint.h"

ChessPoint* ChessLinkMap::Get(ChessDir dir) const {
    for (const auto& [d, point] : entries_) {
        if (d == dir) return point;
    }
    return nullptr;
}

// A direction stored with a null point counts as present.
bool ChessLinkMap::Has(ChessDir dir) const {
    for (const auto& entry : entries_) {
        if (entry.first == dir) return true;
    }
    return false;
}

void ChessLinkMap::Set(ChessDir dir, ChessPoint* point) {
    for (auto& entry : entries_) {
        if (entry.first == dir) {
            entry.second = point;
            return;
        }
    }
    entries_.emplace_back(dir, point);
}
