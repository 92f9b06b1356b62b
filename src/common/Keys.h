#pragma once
// Every key the game keeps in the persistent store, with its kind. No other file spells
// a key: use these names, and Keys::Car / Keys::Gambar for the per-vehicle keys.
#include "platform/store/PersistentStore.h"

#include <string>
#include <string_view>

namespace Keys {

// text: origin city, one of the eight city names (Cities::defaultOrigin() when absent).
inline constexpr std::string_view KotaAsal = "KotaAsal";
// text: destination city (Cities::defaultDestination() when absent).
inline constexpr std::string_view KotaTujuan = "KotaTujuan";
// int: index of the selected vehicle (0 when absent).
inline constexpr std::string_view CarID = "CarID";
// int: "Car" + index; 3 means owned, anything else not owned.
inline constexpr std::string_view CarPrefix = "Car";
// int: 3 once the first-run set-up has been done.
inline constexpr std::string_view FirstRun = "FirstRun";
// int: the player's balance; only Keuangan writes it.
inline constexpr std::string_view Currency = "Currency";
// text: "Gambar" + index; path of a custom livery picture for that vehicle.
inline constexpr std::string_view GambarPrefix = "Gambar";
// int: screenshot frame, 0 none, 1 to 3.
inline constexpr std::string_view Template = "Template";
// int: the value passed by the day/night settings button.
inline constexpr std::string_view DayNight = "daynight";
// int: hour (0-23) and minute (0-59) of the game clock.
inline constexpr std::string_view Hora = "hora";
inline constexpr std::string_view Minuto = "minuto";
// text: control mode "Tombol", "Tilt", "Kiri" (also "Kanan" read like "Kiri").
inline constexpr std::string_view Setir = "Setir";
// text: the on-screen driving controls: "Otomatis" (absent too: shown on touch, hidden a
// few seconds after the keyboard or a gamepad is used), "Tampil" (always), "Sembunyi" (never).
inline constexpr std::string_view KontrolLayar = "KontrolLayar";
// text: "Low", "Medium", "High".
inline constexpr std::string_view Graphic = "Graphic";
inline constexpr std::string_view Traffic = "Traffic";
// text: music player folder and last song played.
inline constexpr std::string_view FolderMP3 = "FolderMP3";
inline constexpr std::string_view LastMP3 = "LastMP3";
// text: video player folder and last video played.
inline constexpr std::string_view FolderVideo = "FolderVideo";
inline constexpr std::string_view LastVideo = "LastVideo";
// int: 0 when the player turned banners and interstitials off; absent or 1 shows them.
inline constexpr std::string_view Iklan = "Iklan";
// float: seconds of play left before the desktop's house ads pay that reward again.
inline constexpr std::string_view JedaUang = "JedaUang";
inline constexpr std::string_view JedaBus = "JedaBus";
inline constexpr std::string_view JedaBusMahal = "JedaBusMahal";
// text: full path of the most recently saved screenshot.
inline constexpr std::string_view Gallery = "Gallery";

// "Car" + index in decimal, without leading zeros: Car(0) is "Car0".
inline std::string Car(int index) { return std::string(CarPrefix) + std::to_string(index); }
// "Gambar" + index in decimal.
inline std::string Gambar(int index) { return std::string(GambarPrefix) + std::to_string(index); }

struct KeyInfo {
    std::string_view name;  // for the per-vehicle keys, the prefix
    lj::StoreKind kind;
    bool perVehicle = false;
};

// The whole table, for tools and checks.
inline constexpr KeyInfo all[] = {
    {KotaAsal, lj::StoreKind::Text},   {KotaTujuan, lj::StoreKind::Text},
    {CarID, lj::StoreKind::Int},       {CarPrefix, lj::StoreKind::Int, true},
    {FirstRun, lj::StoreKind::Int},    {Currency, lj::StoreKind::Int},
    {GambarPrefix, lj::StoreKind::Text, true},
    {Template, lj::StoreKind::Int},    {DayNight, lj::StoreKind::Int},
    {Hora, lj::StoreKind::Int},        {Minuto, lj::StoreKind::Int},
    {Setir, lj::StoreKind::Text},      {Graphic, lj::StoreKind::Text},
    {Traffic, lj::StoreKind::Text},    {FolderMP3, lj::StoreKind::Text},
    {LastMP3, lj::StoreKind::Text},    {FolderVideo, lj::StoreKind::Text},
    {LastVideo, lj::StoreKind::Text},  {Gallery, lj::StoreKind::Text},
    {Iklan, lj::StoreKind::Int},       {JedaUang, lj::StoreKind::Float},
    {JedaBus, lj::StoreKind::Float},   {JedaBusMahal, lj::StoreKind::Float},
    {KontrolLayar, lj::StoreKind::Text},
};

}  // namespace Keys
