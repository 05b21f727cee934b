#pragma once

// A screen reader's view of a slider: its value, range and step, and the
// "Increase" and "Decrease" actions. Whatever a screen reader does to the
// value (setting it through the value interface or by an action) moves the
// slider as a drag or an arrow key does: the slider emits `moved`, so the
// view counts it as the player's move.
// Installs the factory that gives every Slider this view; installing it
// again does nothing.
void installSliderAccessible();
