#pragma once

namespace tovk {

// Runs the program until it quits; returns the process exit code. Main thread only.
int start_application(int argc, char **argv);

} // namespace tovk
