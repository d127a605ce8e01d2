#pragma once
// Sprite recipes of the battle board: the ground, the stations of the
// points, the safe-camp rings, the headquarters, the front and the reach
// markers. Plain data; call before the first frame that shows the board.
void RegisterBoardSprites();
