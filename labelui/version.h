#pragma once
// The programs' version, shown in the start windows and given to Qt.

inline constexpr const char *kVelloraVersion = "2.0.2";
