// What the quit prompts share: when the back key is someone else's, and quitting.
#pragma once

namespace pf {
class SceneObject;
}

// True while a Dialogue panel other than `own` is open: the store, the name entry or a garage
// panel then owns the back key (or is in the way), so one press does not also open a quit prompt.
bool backKeyTakenAbove(const pf::SceneObject* own);

// Ends the game at the end of this frame. Everything the player changed was stored when it changed.
void quitGame();
