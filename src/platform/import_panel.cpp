/*
 * Test panel's hand-over of files to the handlers stored by `onFiles`, as the page would do it:
 * `starting` is asked first, and a missing handler or a false answer drops the whole pick and
 * returns false.
 */
#include "platform/import_panel.h"

namespace icx::platform {

bool ManualImportPanel::pick(std::vector<PickedFile> files, bool dropped) {
  if (!handlers_.starting || !handlers_.starting()) return false;
  ImportPick p;
  p.dropped = dropped;
  for (auto& f : files) {
    // Without a `want` handler every file is read; SKIP leaves out only this file.
    ReadChoice c = handlers_.want ? handlers_.want(f.name, f.bytes.size()) : ReadChoice::READ;
    if (c == ReadChoice::TOO_BIG) {
      // TOO_BIG discards files already kept and stops at once, so the pick carries only the
      // refused name.
      p.files.clear();
      p.tooBig = f.name;
      break;
    }
    if (c == ReadChoice::READ) p.files.push_back(std::move(f));
  }
  if (handlers_.arrived) handlers_.arrived(std::move(p));
  return true;
}

bool ManualImportPanel::deliver(ImportPick pick) {
  if (!handlers_.starting || !handlers_.starting()) return false;
  if (handlers_.arrived) handlers_.arrived(std::move(pick));
  return true;
}

}  // namespace icx::platform
