#pragma once

// The sub-commands by name. The Linux host reads these before any library of
// ours is loaded, to choose the one a start needs.
inline constexpr const char *CommandNames[] = {"list", "default", "next", "rename", "test-sound", "prefer"};
