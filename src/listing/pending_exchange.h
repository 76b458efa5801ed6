// A listing whose new text the listing pass has prepared, as the commit of
// the run receives it.
#pragma once

#include <string>

#include "platform/env.h"

namespace tallier {

// A listing whose new text lies ready in a file of its own beside it. It is
// put in place in steps that a later run can tell apart by the identities
// of the files: the prepared file becomes the backup, then the listing and
// the backup are exchanged (or renamed three ways through the swap file).
struct pending_exchange {
  std::string listing;   // host paths
  std::string backup;
  std::string swap;
  std::string prepared;
  std::string listing_name;  // as the console shows them
  std::string backup_name;
  file_identity old_listing;  // the listing as it was read
  file_identity new_listing;  // the prepared file, whole
  bool remove_backup = false;  // NOBAKFILES: the old text goes too
  // What the owed ledger keeps when the exchange cannot be made.
  std::string owed;
};

}  // namespace tallier
