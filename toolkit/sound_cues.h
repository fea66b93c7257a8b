#pragma once
// The two click sounds of the whole game, so that taps sound alike everywhere.
//
// Each plays its file once as an effect. The effect id is not kept: a cue cannot be stopped on its
// own (stopping all effects stops it), and two quick taps overlap. The cues do not look at the
// effects switch: "off" is the effects volume at 0, so a cue is started and simply inaudible.

// A tap on a game object (title, hub, things inside the activities): "Tap Button.mp3".
void TapSound();
// A tap on an interface button (settings, popup, completion overlays): "Other button.mp3".
void TapButtonSound();
