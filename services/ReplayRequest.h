#pragma once
// Asks the next battle scene to play the last finished match back instead
// of a new match (the 回放 buttons); the scene takes the request as it is
// built, so it holds for one scene only.
namespace ReplayRequest {

// reveal: start with the opponent's pieces shown (查看对手布阵). kept: play
// the match kept under way (so far) rather than the last finished one.
void Ask(bool reveal, bool kept = false);
// The pending request, taken (false when there is none).
bool Take(bool& reveal, bool& kept);

}  // namespace ReplayRequest

// Asks the next battle scene to go on with the match kept in the profile
// (继续对局) instead of a new one; taken as the scene is built.
namespace ResumeRequest {

void Ask();
bool Take();

}  // namespace ResumeRequest
