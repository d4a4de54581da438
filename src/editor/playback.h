#pragma once

namespace fq {

struct Program;

// F5: plays the marked columns when there is a mark, else the song from the cursor on.
// When nothing can play, a message box says why and nothing else changes.
void StartPlayback(Program& p);
// A step of the editor while the song plays: the play marker is drawn where the sound is,
// the view following it as it would the cursor; then a short wait for input: Up and Down
// change the tempo, anything else stops the sound and is taken. Once playback is over,
// the editor's screen and view come back as they were before F5.
void PlaybackStep(Program& p);

}  // namespace fq
