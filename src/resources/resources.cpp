// The program's resource set: the string table, the dialog templates, the icons, the menus,
// the accelerator tables, the bitmaps and the data resources (the macros' built-in library).
#include "resources/resources.h"

#include <iterator>

namespace {

const win::StringResource strtbl[] = {
#include "resources/strtbl.inc"
};

#include "resources/dlgtbl.inc"
#include "resources/icotbl.inc"
#include "resources/mnutbl.inc"
#include "resources/acltbl.inc"
#include "resources/bmptbl.inc"
#include "resources/dattbl.inc"

}  // namespace

const win::ResourceSet& kaldores() {
  // The generated tables end with an empty entry, which the set leaves out.
  static const win::ResourceSet set{strtbl,
                                    std::span(dlgtbl, std::size(dlgtbl) - 1),
                                    std::span(icotbl, std::size(icotbl) - 1),
                                    std::span(mnutbl, std::size(mnutbl) - 1),
                                    std::span(acltbl, std::size(acltbl) - 1),
                                    std::span(bmptbl, std::size(bmptbl) - 1),
                                    std::span(dattbl, std::size(dattbl) - 1)};
  return set;
}
