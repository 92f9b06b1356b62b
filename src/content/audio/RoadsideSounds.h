#pragma once
// Sounds of the road's life, made by the synthesiser in memory on first use: the bus's
// horn and its telolet tune, the towns (market, station, traffic, the sea), a parked car's
// radio, the countryside's birds and crickets, and the pedestrian gate's beep.
//
//   horn_loop      the plain horn, looped while held     telolet     the musical horn's tune
//   kota_pasar     market chatter and calls (loop)       kota_stasiun  station: chime and crowd
//   kota_lalulintas  town traffic's rumble and horns      kota_laut   surf on the shore (loop)
//   radio_mobil    a car radio's small tune (loop)       burung      birdsong (loop)
//   jangkrik       crickets at night (loop)              ezlink_bip  the gate's beep
#include "content/audio/SoundSynth.h"
#include "platform/audio/AudioClip.h"

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace lj::content {

class RoadsideSounds {
public:
    static const std::vector<std::string>& names();
    // Makes one sound; an unknown name gives an empty one.
    static SynthSound make(std::string_view name);
    // Makes those sounds not made yet, on the calling thread: a chunk build's worker, so
    // that get() in the frame only wraps them (some take the synthesiser 80 ms). Safe
    // from any thread, beside get() on the main one.
    static void prepare(std::initializer_list<std::string_view> names);
    // The clip of that name (made once), or nullptr with a warning.
    static std::shared_ptr<AudioClip> get(std::string_view name);
    // The telolet's notes, in Hz, in the order it plays them (its chords' lowest tones).
    static const std::vector<double>& teloletNotes();
};

}  // namespace lj::content
