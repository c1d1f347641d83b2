#pragma once
// In-code fixtures of the text, picture and tournament formats for tests and fuzz seeds (our own
// content, written with the game's writers).
#include <cstdint>

#include "formats/pic.h"
#include "formats/pilot.h"
#include "formats/trn.h"

namespace icx::formats::testing {

// Every field set, bit fields at values that use their top bits, texts with code-page characters.
Pilot samplePilot(uint32_t seed);
// A photo of w × h with a pattern sprite and a 48-entry palette.
PicPhoto samplePhoto(uint16_t w, uint16_t h, uint32_t seed);

// A tournament with `enemies` pilots (quotes included), English and German locales with logos,
// titles, marked-up descriptions and end texts, a picture file and palette entries 128 … 167;
// locales 2 … 9 empty as in the data files. Markup already parsed, so it equals its read-back.
Tournament sampleTournament(int enemies, uint32_t seed);

}  // namespace icx::formats::testing
