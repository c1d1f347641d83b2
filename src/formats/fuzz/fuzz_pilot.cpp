// libFuzzer target: the pilot record in its three forms (chosen by the first byte), with a
// save → load oracle compared as bytes from the second cycle.
#include <cstddef>
#include <cstdint>

#include "formats/fuzz/fuzz_check.h"
#include "formats/fuzz/text_format_errors.h"
#include "formats/codepage.h"
#include "formats/pilot.h"

using namespace icx::formats;
using icx::formats::fuzz::check;

namespace {
void load(Pilot& p, int form, ByteView bytes) {
  ByteReader r(bytes);
  if (form == 0) p.loadPlayer(r);
  else if (form == 1) p.loadFull(r);
  else p.loadTrnPilot(r);
}
std::vector<uint8_t> save(const Pilot& p, int form) {
  ByteWriter w;
  if (form == 0) p.savePlayer(w);
  else if (form == 1) p.saveFull(w);
  else p.saveTrnPilot(w);
  return w.toBytes();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int form = data[0] % 3;
  Pilot first;
  try {
    load(first, form, ByteView(data + 1, size - 1));
  } catch (const FormatError& e) {
    check(fuzz::isTextFormatError(e.what()), "pilot reader text", e.what());
    check(first == Pilot{}, "a failed read changed the pilot");
    return 0;
  }
  std::vector<uint8_t> bytes = save(first, form);
  check(bytes.size() >= (form == 0 ? kPilotPlayerSize : kPilotRecordSize), "record size");
  Pilot second;
  load(second, form, bytes);
  check(save(second, form) == bytes, "pilot bytes not stable from the second cycle");
  // The 18-byte name field keeps 17 characters when written (a full field has no 0 byte).
  check(toCodePage(second.name) == toCodePage(first.name).substr(0, 17) && second.quotes == first.quotes,
        "texts changed in a write-read cycle");
  return 0;
}
