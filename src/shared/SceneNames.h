#pragma once
// Tags and object names the game tests; the scene content must use them.

namespace tags {
inline constexpr const char* Player = "Player";
inline constexpr const char* Ai = "Ai";
inline constexpr const char* pcollider = "pcollider";
inline constexpr const char* Aicollider = "Aicollider";
inline constexpr const char* myp = "myp";
inline constexpr const char* camobject = "camobject";
inline constexpr const char* CamPos = "CamPos";
inline constexpr const char* street = "street";
// Objects that never make the rider fall.
inline constexpr const char* bz = "bz";
inline constexpr const char* CheckPoint = "CheckPoint";
inline constexpr const char* Cash = "Cash";
inline constexpr const char* bikes = "bikes";
inline constexpr const char* boost = "boost";
inline constexpr const char* fuel = "fuel";
inline constexpr const char* coin = "coin";
inline constexpr const char* mis = "mis";
inline constexpr const char* cp = "cp";
inline constexpr const char* sc = "sc";
}  // namespace tags

namespace names {
inline constexpr const char* MainCamera = "Main Camera";
inline constexpr const char* levelfailpanel = "levelfailpanel";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* mainmenu = "mainmenu";
inline constexpr const char* Navigator = "Navigator";
inline constexpr const char* Gameplay = "Gameplay";
}  // namespace names
