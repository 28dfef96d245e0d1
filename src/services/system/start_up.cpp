/*
 * Fills the standard descriptors before the signal set-up; one left closed stops nothing.
 */
#include "services/system/start_up.h"

#include <csignal>

#include "services/output/temporary_names.h"
#include "services/system/standard_descriptors.h"

void StartUp() {
  OpenClosedStandardDescriptors();
  std::signal(SIGPIPE, SIG_IGN);
  RemoveTemporariesOnFatalSignals();
}
