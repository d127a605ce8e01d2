#pragma once
// Sprite recipes of the pieces: "chess_<Kind>_Self" (red tile) and
// "chess_<Kind>_Enemy" (blue tile) with the rank written top to bottom,
// "chess_back_Self" / "chess_back_Enemy" (the plain back of a hidden piece)
// and "junxian_<Kind>" (a small rank badge). Plain data, no drawing here;
// call before the first frame that shows a piece.
void RegisterPieceSprites();
