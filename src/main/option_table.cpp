/*
 * Joins the rows once, on the first call; later callers get a reference to that same table.
 */
#include "main/option_table.h"

#include "host/headless/headless_options.h"
#include "host/window/window_options.h"
#include "services/common/shared_options.h"

const OptionTable& QuolbrinOptions() {
  static const OptionTable table = JoinOptionRows({WindowOptionRows(), HeadlessOptionRows(), SharedOptionRows()});
  return table;
}
