#pragma once
// Every key of the saved progress and settings. They are the stored format: never rename one.

#include <string>
#include <string_view>

namespace keys {

inline constexpr const char* PlayerCash = "PlayerCash";
inline constexpr const char* LastSelectedObject = "LastSelectedObject";
inline constexpr const char* levels = "levels";
inline constexpr const char* levelcompleted = "levelcompleted";
inline constexpr const char* levelskiped = "levelskiped";
inline constexpr const char* UnlockNextBike = "UnlockNextBike";
inline constexpr const char* Bikes = "Bikes";
inline constexpr const char* lvlsixbikes = "lvlsixbikes";
inline constexpr const char* failed = "failed";
inline constexpr const char* control = "control";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* tutorial = "tutorial";
inline constexpr const char* Env = "Env";
inline constexpr const char* accepted = "accepted";
inline constexpr const char* PNENTERED = "PNENTERED";
inline constexpr const char* playername = "playername";
// The riders' pace: 0 (or absent) "Normal", they follow the player's speed; 1 "Hard", they race
// their own speed range.
inline constexpr const char* Difficulty = "Difficulty";

// The value a bike or a modification variation holds once bought.
inline constexpr const char* Purchased = "Purchased";

// Keys built from a garage item's object name: the name, then each number in decimal with no
// separator. bike + m: the chosen variation of modification m; bike + m + v: variation v owned.
std::string composed(std::string_view objectName, int modification);
std::string composed(std::string_view objectName, int modification, int variation);

}  // namespace keys
