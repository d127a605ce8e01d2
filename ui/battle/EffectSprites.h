#pragma once
// Sprite recipes of the battle effects ("Effects/..."): the appearance glow,
// the explosions, the fight flash and the charm mark. Plain data; call before
// the first frame that shows an effect.
void RegisterEffectSprites();
