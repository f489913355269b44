#pragma once
// Settings the program gives the web processes WebKit starts from it, by the environment
// they inherit. Programs the program opens for the user (a browser) inherit the
// environment too and must not get them.
#include <string>
#include <vector>

namespace tovk::host::linux_host {

// Sets each variable the user has not set; once a process, before the first web view,
// on the loop thread.
void set_web_process_env();

// The names set_web_process_env set (none before it ran, nor those the user had set).
// Any thread.
std::vector<std::string> web_process_env_names();

} // namespace tovk::host::linux_host
