// The start pass runs lower numbers first, then hierarchy order. Only classes that others read in
// their own start hook are listed; every other class starts at Default.
#pragma once

namespace pc::StartOrder {

// The wallet is read before anything that spends from it starts.
inline constexpr int Wallet = -100;
// The vehicle catalogue is loaded before the garage panel reads a record.
inline constexpr int VehicleCatalogue = -50;
// The sound switch settles "Sound" before the settings panels show it.
inline constexpr int SoundSwitch = -40;
inline constexpr int Default = 0;

}  // namespace pc::StartOrder
